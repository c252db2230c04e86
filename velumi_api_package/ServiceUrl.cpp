#include "velumi_api_package/ServiceUrl.h"

#include "velumi_api_package/PlainException.h"

namespace {

QUrl fromEncodedPath(const QUrl& base, const QByteArray& encodedPath) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(base.authority(QUrl::FullyEncoded), QUrl::StrictMode);
    // The path is fully percent-encoded already; tolerant mode keeps its escapes as they are.
    url.setPath(QString::fromLatin1(encodedPath), QUrl::TolerantMode);
    return url;
}

} // namespace

QUrl serviceUrl(const QUrl& base, const QString& path) {
    return fromEncodedPath(base, QUrl::toPercentEncoding(path, "/"));
}

QUrl serviceUrl(const QUrl& base, const QString& path, const QString& segment) {
    // QUrl decodes "%2E" back to ".", so a dot segment cannot be escaped; any step of the way (QUrl,
    // a proxy, the server) may resolve it into another path, such as "/api" for "/api/profile/..".
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
        throw PlainException(
            QStringLiteral("\"%1\" cannot name a profile in a request to the service").arg(segment));
    }
    return fromEncodedPath(base, QUrl::toPercentEncoding(path, "/") + QUrl::toPercentEncoding(segment));
}
