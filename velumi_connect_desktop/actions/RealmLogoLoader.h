#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <stdexcept>

class HttpClient;

// Fetches the logo that a realm names for the account page, with the rules for an address that comes
// from the service: https only, an answer 200 of at most `maxBytes` within the HTTP client's request
// time limit (the proxy route in force), and a PNG, JPEG or SVG image, an SVG image only when it draws
// from nothing but itself (isSelfContainedSvg: no local file, no address). Anything else is refused, and
// the page keeps its fallback logo.
class RealmLogoLoader {
public:
    // 1 MiB.
    static constexpr qint64 maxBytes = 1024 * 1024;

    // Why a logo was refused; the message names the reason, never the image's bytes.
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit RealmLogoLoader(HttpClient& http);

    // The logo as a data: URL for the view. Throws Refused, or HttpTransportError when the request
    // fails, is too slow or its answer grows beyond `maxBytes`.
    QCoro::Task<QUrl> load(QUrl uri);

private:
    HttpClient& m_http;
};

// The data: URL of a PNG, JPEG or self-contained SVG image (the format taken from the bytes), or an
// empty URL for bytes that are none of these.
QUrl logoDataUrl(const QByteArray& bytes);
