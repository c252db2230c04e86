#pragma once

#include "velumi_api_package/src/HttpResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkAccessManager;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The HTTP client of the service requests: one long-lived QNetworkAccessManager on the UI thread.
//  - TLS is always verified: against the system's trust store plus, when `extraCaFile` names a PEM
//    file, the CAs in it.
//  - Every request takes the route of the HTTP client factory installed last (ProxiedHttpOverrides).
//  - Redirects are not followed and no cookies are kept: every answer reaches the caller as it came.
//  - There is no time-out and no retry.
class HttpClient {
public:
    // The extra CA file of the build (BuildConfig::extraCaFile; empty in release builds).
    static QString buildExtraCaFile();

    explicit HttpClient(const QString& extraCaFile = buildExtraCaFile());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request and completes with the answer, whatever its status. A null body sends none; an
    // empty one is sent as such (Content-Length: 0). Throws HttpTransportError when the request cannot
    // be carried out.
    QCoro::Task<HttpResponse> send(QByteArray verb, QUrl url, HttpHeaders headers = {}, QByteArray body = {});

    // An answer whose body is not text (an image): the status, the content type and the bytes as they
    // came.
    struct BinaryResponse {
        int statusCode = 0;
        QByteArray contentType;
        QByteArray body;
    };
    // As send(), with the body left undecoded.
    QCoro::Task<BinaryResponse> sendForBytes(QByteArray verb, QUrl url, HttpHeaders headers = {},
                                             QByteArray body = {});

private:
    // Built with the first request: trusting an extra CA means reading the whole system trust store,
    // which costs a start-up that never sends a request (no stored session) a good part of its time.
    const QSslConfiguration& tls();

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QString m_extraCaFile;
    std::optional<QSslConfiguration> m_tls;
};
