// The HTTP client against a real HTTPS server on 127.0.0.1.

#include "velumi_api_package/src/HttpClient.h"

#include "OpenSslCli.h"
#include "RunTask.h"
#include "TestHttpsServer.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using test::runTask;
using test::TestHttpsServer;

namespace {

// Gives the tests two separate certificate authorities and helpers for a server and a client. The
// default server and client() share trusted-ca, so their connections verify; the server named
// rogue chains to a CA that client() does not know.
class HttpClientTest : public ::testing::Test {
protected:
    // Each CA is made before the server certificate that it signs. The files are made once for the
    // suite, and the tests share them.
    static void SetUpTestSuite() {
        pki = new test::OpenSslCli();
        pki->makeCa(QStringLiteral("trusted-ca"));
        pki->makeServer(QStringLiteral("server"), QStringLiteral("trusted-ca"));
        pki->makeCa(QStringLiteral("rogue-ca"));
        pki->makeServer(QStringLiteral("rogue"), QStringLiteral("rogue-ca"));
    }
    static void TearDownTestSuite() {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override {
        // Direct connections, whatever the environment says.
        ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    }
    // The overrides are process-wide, so they are cleared for the tests that follow.
    void TearDown() override { ProxiedHttpOverrides::resetForTesting(); }

    static std::unique_ptr<TestHttpsServer> server(const QString& name = QStringLiteral("server")) {
        return std::make_unique<TestHttpsServer>(pki->path(name + ".pem"), pki->path(name + ".key"));
    }
    static std::unique_ptr<HttpClient> client() {
        return std::make_unique<HttpClient>(pki->path(QStringLiteral("trusted-ca.pem")));
    }
    static HttpResponse get(HttpClient& client, const QUrl& url) { return runTask(client.send("GET", url)); }

    static inline test::OpenSslCli* pki = nullptr;
};

TEST_F(HttpClientTest, EveryStatusIsAnAnswerAndRedirectsAreNotFollowed) {
    const auto https = server();
    https->setAnswer("/ok", TestHttpsServer::answer(200, "application/json; charset=utf-8",
                                                    QString::fromUtf8("{\"name\":\"Grüße\"}").toUtf8()));
    https->setAnswer("/no-charset",
                     TestHttpsServer::answer(200, "application/json", "{\"name\":\"Gr\xc3\xbc\"}"));
    https->setAnswer("/empty", TestHttpsServer::answer(204, {}, {}));
    // The target /ok is a served path, so a followed redirect would succeed and show up as a
    // second request for it.
    https->setAnswer("/moved", TestHttpsServer::answer(302, "text/plain", "moved", "Location: /ok\r\n"));
    const std::vector<int> errorStatuses = {400, 401, 403, 404, 407, 409, 418, 500, 501, 503};
    for (int status : errorStatuses) {
        https->setAnswer("/status/" + QByteArray::number(status),
                         TestHttpsServer::answer(status, "application/json",
                                                 "{\"code\":" + QByteArray::number(status) + "}"));
    }
    const auto http = client();

    const HttpResponse ok = get(*http, https->url("/ok"));
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.body, QString::fromUtf8("{\"name\":\"Grüße\"}"));
    EXPECT_EQ(get(*http, https->url("/no-charset")).body, QString::fromUtf8("{\"name\":\"Grü\"}"));
    const HttpResponse empty = get(*http, https->url("/empty"));
    EXPECT_EQ(empty.statusCode, 204);
    EXPECT_EQ(empty.body, QString());
    const HttpResponse moved = get(*http, https->url("/moved"));
    EXPECT_EQ(moved.statusCode, 302);
    EXPECT_EQ(moved.body, "moved");
    // An HTTP error is no exception at this level: status and body come back unchanged, and
    // judging them is left to the caller.
    for (int status : errorStatuses) {
        const HttpResponse answer = get(*http, https->url("/status/" + QString::number(status)));
        EXPECT_EQ(answer.statusCode, status);
        EXPECT_EQ(answer.body, "{\"code\":" + QString::number(status) + "}");
    }
    const auto okRequests = std::count_if(https->requests().begin(), https->requests().end(),
                                          [](const auto& request) { return request.path == "/ok"; });
    EXPECT_EQ(okRequests, 1) << "a redirect was followed";
    // Four single paths plus ten error statuses give 14 requests, so nothing was retried or
    // fetched twice.
    EXPECT_EQ(https->requests().size(), 4 + static_cast<qsizetype>(errorStatuses.size()));
}

TEST_F(HttpClientTest, SendsVerbPathHeadersAndBodyAsGiven) {
    const auto https = server();
    // The path stays percent-encoded on both sides. %2F matters most: decoded to a slash it would
    // split the last segment and name another resource.
    https->setAnswer("/api/profile/Gr%C3%BC%C3%9Fe%20a%2Fb",
                     TestHttpsServer::answer(200, "text/plain", "created"));
    // The cookie comes with each answer on this path, beginning with the PUT, so the later DELETE
    // is a request that would show a stored one.
    https->setAnswer("/api/profile/s1",
                     TestHttpsServer::answer(200, "text/plain", "done", "Set-Cookie: id=42\r\n"));
    const auto http = client();

    const QUrl post = https->url("/api/profile/Gr%C3%BC%C3%9Fe%20a%2Fb");
    const HttpHeaders headers = {{"authorization", "Bearer abc"},
                                 {"content-type", "application/json; charset=utf-8"}};
    EXPECT_EQ(runTask(http->send("POST", post, headers, "{\"format\":\"pkcs12\"}")).body, "created");
    EXPECT_EQ(
        runTask(http->send("PUT", https->url("/api/profile/s1"), headers, "{\"name\":\"x\"}")).statusCode,
        200);
    EXPECT_EQ(runTask(http->send("DELETE", https->url("/api/profile/s1"))).statusCode, 200);
    EXPECT_EQ(runTask(http->send("POST", https->url("/api/profile/s1"), {}, QByteArray(""))).statusCode, 200);

    const auto& requests = https->requests();
    // Fatal, since the indexing below relies on four entries. Each send was run to its end before
    // the next, so the indexes follow the order of the calls above.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/profile/Gr%C3%BC%C3%9Fe%20a%2Fb");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer abc");
    EXPECT_EQ(requests[0].header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].body, "{\"format\":\"pkcs12\"}");
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].body, "{\"name\":\"x\"}");
    EXPECT_EQ(requests[2].method, "DELETE");
    EXPECT_EQ(requests[2].body, QByteArray());
    // Cookies the service sets are not sent back.
    EXPECT_EQ(requests[2].header("cookie"), QByteArray());
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[3].header("content-length"), "0");
}

TEST_F(HttpClientTest, TlsIsVerifiedAgainstTheTrustedCasOnly) {
    // This server's certificate is signed by rogue-ca, which the client has not been given, so the
    // request must fail for lack of trust.
    const auto rogue = server(QStringLiteral("rogue"));
    rogue->setAnswer("/", TestHttpsServer::answer(200, "text/plain", "hello"));
    EXPECT_THROW(get(*client(), rogue->url("/")), HttpTransportError);

    // Without the extra CA only the system's trust store counts, which does not know the test CA.
    const auto https = server();
    https->setAnswer("/", TestHttpsServer::answer(200, "text/plain", "hello"));
    HttpClient systemOnly{QString()};
    EXPECT_THROW(get(systemOnly, https->url("/")), HttpTransportError);
    // A CA file that cannot be read does not fail the constructor and does not loosen verification
    // either: the request fails as it does without an extra CA.
    HttpClient unreadableExtra{pki->path(QStringLiteral("no-such-file.pem"))};
    EXPECT_THROW(get(unreadableExtra, https->url("/")), HttpTransportError);
    // The counterpart: the same server answers once the client knows its CA, so the two failures
    // above came from trust and not from the server.
    EXPECT_EQ(get(*client(), https->url("/")).body, "hello");
    // The handshake broke off before any HTTP was sent, so no request reached the unverified
    // server.
    EXPECT_EQ(rogue->requests().size(), 0);
}

// prepare(), while the user is on the sign-in page: the connection is open before the request, which
// then goes over it; TLS is verified as for a request; a client that goes first leaves nothing behind.
TEST_F(HttpClientTest, PreparedConnectionCarriesTheNextRequest) {
    const auto https = server();
    https->setAnswer("/token", TestHttpsServer::answer(200, "text/plain", "tokens"));
    auto prepared = client();
    prepared->prepare(https->url("/"));
    EXPECT_TRUE(test::waitUntil([&] { return https->connections() == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(https->requests().isEmpty()) << "prepare sends no request";
    EXPECT_EQ(get(*prepared, https->url("/token")).body, "tokens");
    EXPECT_EQ(https->connections(), 1) << "the request used the prepared connection";

    const auto rogue = server(QStringLiteral("rogue"));
    rogue->setAnswer("/token", TestHttpsServer::answer(200, "text/plain", "tokens"));
    auto untrusted = client();
    untrusted->prepare(rogue->url("/"));
    EXPECT_THROW(get(*untrusted, rogue->url("/token")), HttpTransportError);
    EXPECT_TRUE(rogue->requests().isEmpty());

    auto gone = client();
    gone->prepare(https->url("/"));
    gone.reset();
    QElapsedTimer clock;
    clock.start();
    test::waitUntil([&] { return clock.elapsed() > 300; }, std::chrono::seconds(1));
    EXPECT_EQ(https->connections(), 1) << "no connection for a client that is gone";
}

TEST_F(HttpClientTest, TransportFailures) {
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of this block,
        // which leaves a port number with no listener, so connecting to it is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const auto http = client();
    try {
        get(*http, QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(closedPort)));
        ADD_FAILURE() << "no error";
    } catch (const HttpTransportError& error) {
        EXPECT_FALSE(error.message().isEmpty());
    }

    const auto https = server();
    // No bytes at all: the client must report an error rather than an empty response.
    https->setAnswer("/drop", QByteArray());
    // Announces 100 bytes but delivers 11 and closes; the partial body must not pass for a
    // complete answer.
    https->setAnswer("/short",
                     "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly a part");
    EXPECT_THROW(get(*http, https->url("/drop")), HttpTransportError);
    EXPECT_THROW(get(*http, https->url("/short")), HttpTransportError);
}

} // namespace
