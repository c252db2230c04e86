#pragma once

#include "velumi_api_package/src/HttpResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <set>

class QNetworkAccessManager;
class QNetworkReply;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The HTTP client of the service requests: one long-lived QNetworkAccessManager on the UI thread.
//  - TLS is always verified: against the system's trust store plus, when `extraCaFile` names a PEM
//    file, the CAs in it.
//  - Every request takes the route of the HTTP client factory installed last (ProxiedHttpOverrides).
//  - Redirects are not followed and no cookies are kept: every answer reaches the caller as it came.
//  - Every request is complete within the request time limit (BuildConfig::requestTimeoutSeconds),
//    whether the connection never opens, opens and never answers, or answers too slowly; a stale
//    keep-alive connection left over from another network ends the same way. There is no retry.
class HttpClient {
public:
    // The extra CA file of the build (BuildConfig::extraCaFile; empty in release builds).
    static QString buildExtraCaFile();
    // The time limit of the build (BuildConfig::requestTimeoutSeconds).
    static std::chrono::milliseconds buildRequestTimeout();

    explicit HttpClient(const QString& extraCaFile = buildExtraCaFile());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The time limit of every request sent from now on (tests set a short one).
    void setRequestTimeout(std::chrono::milliseconds limit) { m_requestTimeout = limit; }
    std::chrono::milliseconds requestTimeout() const { return m_requestTimeout; }

    // Ends every request in flight (each fails with HttpTransportError; its caller may resume within
    // this call) and closes the connections kept alive.
    void abortAll();

    // Sends the request and completes with the answer, whatever its status. A null body sends none; an
    // empty one is sent as such (Content-Length: 0). Throws HttpTransportError when the request cannot
    // be carried out, is not complete within the time limit or is ended by abortAll().
    QCoro::Task<HttpResponse> send(QByteArray verb, QUrl url, HttpHeaders headers = {}, QByteArray body = {});

    // An answer whose body is not text (an image): the status, the content type and the bytes as they
    // came.
    struct BinaryResponse {
        int statusCode = 0;
        QByteArray contentType;
        QByteArray body;
    };
    // As send(), with the body left undecoded. An answer whose body grows beyond `maxBodyBytes`
    // (when given) is broken off with HttpTransportError.
    QCoro::Task<BinaryResponse> sendForBytes(QByteArray verb, QUrl url, HttpHeaders headers = {},
                                             QByteArray body = {}, std::optional<qint64> maxBodyBytes = {});

    // Gets the client ready for a request to `server` that is yet to come (the token request after
    // the sign-in page): reads the trust store on a pool thread, then opens an encrypted connection
    // to the server, which the request then finds open. Nothing waits for it; a failure here shows
    // again with the request, which reports it.
    void prepare(const QUrl& server);

    // The Date header of the last answer that carried one, and this computer's clock when it came:
    // how far the two clocks are apart.
    struct ServerTime {
        QDateTime server;
        QDateTime local;
    };
    const std::optional<ServerTime>& lastServerTime() const { return m_lastServerTime; }

private:
    // The trust store's reading, started once: by prepare() or by the first request.
    QFuture<QSslConfiguration> tlsReading();

    // Built with the first request: trusting an extra CA means reading the whole system trust store,
    // which costs a start-up that never sends a request (no stored session) a good part of its time.
    const QSslConfiguration& tls();
    // Built with the first request too: a start that sends none does not set up Qt's network stack.
    QNetworkAccessManager& manager();

    std::unique_ptr<QNetworkAccessManager> m_manager;
    QString m_extraCaFile;
    std::optional<QSslConfiguration> m_tls;
    std::optional<QFuture<QSslConfiguration>> m_tlsReading;
    std::chrono::milliseconds m_requestTimeout = buildRequestTimeout();
    std::set<QNetworkReply*> m_inFlight;
    std::optional<ServerTime> m_lastServerTime;
};
