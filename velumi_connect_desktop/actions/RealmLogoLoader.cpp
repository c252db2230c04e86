/*
 * Downloads a realm's logo and turns it into a data: URL that holds the whole image.
 * RealmLogoLoader::load checks the address before the request and the status and size after it,
 * then leaves the check of the content to logoDataUrl, whose empty URL it turns into Refused.
 */
#include "velumi_connect_desktop/actions/RealmLogoLoader.h"

#include "velumi_api_package/src/HttpClient.h"
#include "velumi_connect_desktop/actions/SelfContainedSvg.h"

#include <QBuffer>
#include <QImageReader>

RealmLogoLoader::RealmLogoLoader(HttpClient& http)
    : m_http(http) {}

// `uri` is taken by value so that the coroutine keeps its own copy while it waits for the answer.
QCoro::Task<QUrl> RealmLogoLoader::load(QUrl uri) {
    if (!uri.isValid() || uri.scheme().toLower() != QLatin1String("https") || uri.host().isEmpty()) {
        throw Refused("the address is no https address");
    }
    auto request = m_http.sendForBytes(QByteArrayLiteral("GET"), uri, {}, {}, maxBytes);
    const auto answer = co_await std::move(request);
    if (answer.statusCode != 200) {
        throw Refused("the answer has the status " + std::to_string(answer.statusCode));
    }
    // The limit is inclusive: a body of 1048576 bytes passes, one of 1048577 is refused.
    if (answer.body.size() > maxBytes) {
        throw Refused("the image is larger than 1 MiB");
    }
    QUrl source = logoDataUrl(answer.body);
    if (source.isEmpty()) {
        throw Refused("the answer is no PNG or JPEG image, nor an SVG image that draws only from itself");
    }
    co_return source;
}

QUrl logoDataUrl(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        return {};
    }
    // The format comes from the image reader, not from the answer's headers or the address, so a
    // wrong file extension does not matter. A format that Qt can read but that is not listed
    // below, such as GIF, still gives an empty URL.
    const QByteArray format = reader.format().toLower();
    QByteArray mimeType;
    if (format == "png") {
        mimeType = QByteArrayLiteral("image/png");
    } else if (format == "jpeg" || format == "jpg") {
        mimeType = QByteArrayLiteral("image/jpeg");
    } else if (format == "svg" && isSelfContainedSvg(bytes)) {
        mimeType = QByteArrayLiteral("image/svg+xml");
    } else {
        return {};
    }
    return QUrl(QString::fromLatin1("data:" + mimeType + ";base64," + bytes.toBase64()));
}
