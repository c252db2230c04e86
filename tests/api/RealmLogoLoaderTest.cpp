// The realm logo: only a small PNG, JPEG or SVG image from an https address, within the request time
// limit; everything else is refused (the account page then shows its fallback logo).

#include "velumi_connect_desktop/actions/RealmLogoLoader.h"

#include "OpenSslCli.h"
#include "RunTask.h"
#include "TestHttpsServer.h"
#include "dev_service/DevService.h"
#include "velumi_api_package/src/HttpClient.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test::runTask;
using test::TestHttpsServer;
using namespace std::chrono_literals;

namespace {

// Makes a real image file in memory, so the loader gets bytes that Qt can decode. The check is an
// EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
QByteArray encoded(const char* format) {
    QImage image(8, 8, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// Written by hand, since QImage can read SVG through a plugin but has no writer for it.
const QByteArray svg = R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                       R"(<rect width="8" height="8" fill="red"/></svg>)";

// Gives each test its own CA, HTTPS server and a client that is given this CA, so a refused logo
// can be put down to the logo or its address and not to an unknown certificate.
class RealmLogoLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProxiedHttpOverrides::install(ProxiedHttpOverrides()); // direct, whatever the environment says
        m_pki.makeCa(QStringLiteral("ca"));
        m_pki.makeServer(QStringLiteral("server"), QStringLiteral("ca"));
        m_server = std::make_unique<TestHttpsServer>(m_pki.path(QStringLiteral("server.pem")),
                                                     m_pki.path(QStringLiteral("server.key")));
        m_http = std::make_unique<HttpClient>(m_pki.path(QStringLiteral("ca.pem")));
    }
    // The factory is shared by the whole process, so it is taken out again for the tests that
    // follow.
    void TearDown() override { ProxiedHttpOverrides::resetForTesting(); }

    // Declared first and therefore destroyed last: the certificate files outlast the server and
    // the client made from them.
    test::OpenSslCli m_pki;
    std::unique_ptr<TestHttpsServer> m_server;
    std::unique_ptr<HttpClient> m_http;
};

TEST_F(RealmLogoLoaderTest, SmallPngJpegAndSvgImages) {
    const struct {
        const char* path;
        QByteArray body;
        const char* dataUrlStart;
    } cases[] = {
        {"/logo.png", encoded("PNG"), "data:image/png;base64,"},
        {"/logo.jpg", encoded("JPEG"), "data:image/jpeg;base64,"},
        {"/logo.svg", svg, "data:image/svg+xml;base64,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The content type the server names does not matter: the bytes do.
        m_server->setAnswer(c.path, TestHttpsServer::answer(200, "application/octet-stream", c.body));
        // The loader is a temporary, which lives until the end of this full expression and so
        // until runTask has returned.
        const QUrl source =
            runTask(RealmLogoLoader(*m_http).load(m_server->url(QString::fromLatin1(c.path))));
        EXPECT_TRUE(source.toString().startsWith(QString::fromLatin1(c.dataUrlStart)));
        // Everything after the first comma is the Base64 part. Decoded, it must equal the served
        // body byte for byte, so the image is passed on as it came and not encoded anew.
        EXPECT_EQ(QByteArray::fromBase64(source.toString().section(',', 1).toLatin1()), c.body);
    }
}

TEST_F(RealmLogoLoaderTest, EverythingElseIsRefused) {
    QByteArray large = encoded("PNG");
    // Pads the PNG to exactly one byte over the limit: an image of 100 bytes gets maxBytes - 99
    // zeros. PNG readers ignore what follows the end chunk, so the size is the only reason to
    // refuse it.
    large += QByteArray(RealmLogoLoader::maxBytes + 1 - large.size(), '\0');
    m_server->setAnswer("/large.png", TestHttpsServer::answer(200, "image/png", large));
    // A GIF of one pixel (Qt reads GIF but does not write it).
    const QByteArray gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
        "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
        "D\x01\x00;",
        43);
    // The length 43 is given above because the GIF contains zero bytes; read as a C string it
    // would end after 7 bytes. Its last literal starts separately because "\x02D" would be read as
    // a single hex escape.
    m_server->setAnswer("/logo.gif", TestHttpsServer::answer(200, "image/gif", gif));
    // A valid image that Qt can decode, so it is the format that gets it refused.
    m_server->setAnswer("/logo.bmp", TestHttpsServer::answer(200, "image/bmp", encoded("BMP")));
    m_server->setAnswer("/page.html", TestHttpsServer::answer(200, "text/html", "<html>no image</html>"));
    // The body is a good PNG; the status 404 alone must be enough.
    m_server->setAnswer("/missing.png", TestHttpsServer::answer(404, "image/png", encoded("PNG")));
    m_server->setAnswer("/closed.png", QByteArray());

    QUrl plainHttp = m_server->url(QStringLiteral("/plain.png"));
    plainHttp.setScheme(QStringLiteral("http"));
    // The data: URL carries a valid PNG as well, so it is turned down for its scheme.
    const QUrl refused[] = {
        m_server->url(QStringLiteral("/large.png")),
        m_server->url(QStringLiteral("/logo.gif")),
        m_server->url(QStringLiteral("/logo.bmp")),
        m_server->url(QStringLiteral("/page.html")),
        m_server->url(QStringLiteral("/missing.png")),
        m_server->url(QStringLiteral("/closed.png")),
        plainHttp,
        QUrl(QStringLiteral("file:///usr/share/pixmaps/debian-logo.png")),
        QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encoded("PNG").toBase64())),
        QUrl(),
    };
    for (const QUrl& uri : refused) {
        // Cut to 60 characters, or the data: URL would put the whole image into the trace.
        SCOPED_TRACE(uri.toString().left(60).toStdString());
        try {
            runTask(RealmLogoLoader(*m_http).load(uri));
            // Records the failure without leaving the loop, so one accepted address doesn't hide
            // the others. The two handlers below cover a refusal by the loader and a failed
            // request; another exception type fails the test.
            ADD_FAILURE() << "the logo was taken";
        } catch (const RealmLogoLoader::Refused&) {
        } catch (const HttpTransportError&) {
        }
    }
    // Nothing was asked for at an address other than https.
    for (const auto& request : m_server->requests()) {
        EXPECT_NE(request.path, "/plain.png");
    }
    // Without its last padding byte the same image has exactly maxBytes bytes and is taken, so the
    // limit is inclusive.
    EXPECT_TRUE(logoDataUrl(large.left(RealmLogoLoader::maxBytes)).toString().startsWith("data:image/png"));
}

// An SVG logo draws only from itself: an <image> with an absolute path used to render that local file
// onto the account page.
TEST(RealmLogoSvgTest, OnlySvgThatDrawsFromItselfIsTaken) {
    // The raw strings need the delimiter "svg" because attributes such as fill="url(#g)" contain
    // the two characters that would end a plain raw string. The root declares the xlink prefix, so
    // cases with xlink:href are judged by where they point and not by an undeclared prefix.
    const QByteArray head = R"svg(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" )svg"
                            R"svg(xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)svg";
    const QByteArray tail = "</svg>";
    const struct {
        const char* name;
        QByteArray body;
        bool taken;
    } cases[] = {
        {"shapes", R"svg(<rect width="8" height="8" fill="red"/>)svg", true},
        {"a gradient and a use of its own element",
         R"svg(<defs><linearGradient id="g"><stop offset="0" stop-color="red"/></linearGradient>)svg"
         R"svg(<rect id="r" width="8" height="8" fill="url(#g)"/></defs><use xlink:href="#r"/><use href="#r"/>)svg",
         true},
        {"a style sheet of its own",
         R"svg(<style>rect { fill: url( '#g' ) }</style><rect width="8" height="8"/>)svg", true},
        {"an image of a local file, absolute path",
         R"svg(<image href="/usr/share/pixmaps/debian-logo.png" width="8" height="8"/>)svg", false},
        {"an image of a local file, file: URL",
         R"svg(<image xlink:href="file:///usr/share/pixmaps/debian-logo.png" width="8" height="8"/>)svg",
         false},
        {"an image of an address", R"svg(<image href="https://example.org/x.png" width="8" height="8"/>)svg",
         false},
        {"an image of its own data",
         R"svg(<image href="data:image/png;base64,AAAA" width="8" height="8"/>)svg", false},
        {"an image under another prefix",
         R"svg(<s:image xmlns:s="http://www.w3.org/2000/svg" href="#a"/>)svg", false},
        {"a use of another file", R"svg(<use xlink:href="other.svg#a"/>)svg", false},
        {"a use of a local file", R"svg(<use href="file:///etc/x.svg#a"/>)svg", false},
        {"a link", R"svg(<a href="https://example.org/"><rect width="8" height="8"/></a>)svg", false},
        {"a foreign object", R"svg(<foreignObject width="8" height="8"><p>x</p></foreignObject>)svg", false},
        {"a script", R"svg(<script>alert(1)</script>)svg", false},
        {"a fill from another file", R"svg(<rect width="8" height="8" fill="url(other.svg#g)"/>)svg", false},
        {"a style attribute with a file", R"svg(<rect style="fill: url(file:///etc/g.svg#g)"/>)svg", false},
        {"a style sheet with a file", R"svg(<style>rect { fill: url("/etc/g.svg#g") }</style>)svg", false},
        {"a style-sheet import", R"svg(<style>@import "x.css";</style>)svg", false},
        {"not well-formed", R"svg(<rect width="8" height="8">)svg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty URL is how logoDataUrl refuses. In the last case the unclosed rect meets the
        // closing svg tag of the tail, which breaks the nesting.
        EXPECT_EQ(!logoDataUrl(head + c.body + tail).isEmpty(), c.taken);
    }
    // A declared entity (that could expand without end) and a style-sheet instruction.
    EXPECT_TRUE(logoDataUrl(R"svg(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaa">]>)svg"
                            R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">&a;</svg>)svg")
                    .isEmpty());
    // Spelled out as a whole document, since the instruction has to stand before the root element
    // that head already opens.
    EXPECT_TRUE(logoDataUrl(R"svg(<?xml version="1.0"?><?xml-stylesheet href="x.css"?>)svg"
                            R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)svg")
                    .isEmpty());
}

TEST_F(RealmLogoLoaderTest, ALateLogoEndsWithinTheLimit) {
    // Declared before the service, so the directory is removed only after the service has ended.
    QTemporaryDir state;
    devservice::DevServiceOptions options;
    options.stateDir = state.path().toStdString();
    options.caDir = devservice::DevService::buildCaDir();
    devservice::DevService service(options);
    HttpClient http;
    http.setRequestTimeout(2s);
    const QUrl logo(QString::fromStdString(service.apiUri()) + QStringLiteral("/api/static/realm-logo.png"));
    // Shows that this logo is normally accepted, so the failure below comes from the delay alone.
    // It has to run before forceNext, or it would receive the delayed answer itself.
    EXPECT_TRUE(runTask(RealmLogoLoader(http).load(logo)).toString().startsWith("data:image/png"));

    service.forceNext({.path = "/api/static/realm-logo.png",
                       .kind = devservice::ForcedAnswer::Kind::delay,
                       .delay = std::chrono::milliseconds(10s)});
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(runTask(RealmLogoLoader(http).load(logo)), HttpTransportError);
    // The bound lies between the 2 s request limit and the 10 s delay: a loader that waited for
    // the answer would exceed 7 s, while a slow machine still has 5 s to spare.
    EXPECT_LT(clock.elapsed(), 7000);
}

} // namespace
