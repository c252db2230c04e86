#include "velumi_api_package/ServiceUrl.h"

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
    return fromEncodedPath(base, QUrl::toPercentEncoding(path, "/") + QUrl::toPercentEncoding(segment));
}
