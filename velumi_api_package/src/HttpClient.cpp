#include "velumi_api_package/src/HttpClient.h"

#include "BuildConfig.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/src/HttpBodyDecoding.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSslCertificate>
#include <QThreadPool>

namespace {

// Asks for the route when each request is sent, so that a long-lived client follows the HTTP client
// factory installed last.
class CurrentRouteFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return {ProxiedHttpOverrides::currentRoute(query.url())};
    }
};

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QSslConfiguration tlsConfiguration(const QString& extraCaFile) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (extraCaFile.isEmpty()) {
        return tls;
    }
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraCaFile, QSsl::Pem);
    if (extra.isEmpty()) {
        MyLogger::warning(
            QStringLiteral("No CA certificate could be read from %1; only the system's CAs are trusted")
                .arg(extraCaFile));
        return tls;
    }
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return tls;
}

// The TLS configuration, read on a pool thread: with an extra CA it holds the whole system trust store
// (hundreds of files), which held the UI thread for most of a second.
QFuture<QSslConfiguration> tlsConfigurationInBackground(const QString& extraCaFile) {
    auto promise = std::make_shared<QPromise<QSslConfiguration>>();
    QFuture<QSslConfiguration> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, extraCaFile] {
        promise->addResult(tlsConfiguration(extraCaFile));
        promise->finish();
    });
    return future;
}

// Whether the request failed as a transfer rather than ending with an answer. Qt also reports most
// 4xx and 5xx statuses as errors (400 as ProtocolInvalidOperationError, 407 as a proxy error, ...);
// those come with a status and are answers like any other. A network-layer error or a protocol
// failure after the status line means the answer broke off.
bool isTransportFailure(const QNetworkReply& reply) {
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return true;
    }
    const QNetworkReply::NetworkError error = reply.error();
    return (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError) ||
           error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError;
}

} // namespace

QString HttpClient::buildExtraCaFile() {
    return QString::fromUtf8(BuildConfig::extraCaFile);
}

HttpClient::HttpClient(const QString& extraCaFile)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_extraCaFile(extraCaFile) {
    m_manager->setProxyFactory(new CurrentRouteFactory()); // the manager owns it
}

HttpClient::~HttpClient() = default;

const QSslConfiguration& HttpClient::tls() {
    if (!m_tls) {
        m_tls = tlsConfiguration(m_extraCaFile);
    }
    return *m_tls;
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body) {
    auto sent = sendForBytes(std::move(verb), std::move(url), std::move(headers), std::move(body));
    const BinaryResponse answer = co_await std::move(sent);
    co_return HttpResponse{answer.statusCode, decodeHttpBody(answer.body, answer.contentType)};
}

QCoro::Task<HttpClient::BinaryResponse> HttpClient::sendForBytes(QByteArray verb, QUrl url,
                                                                 HttpHeaders headers, QByteArray body) {
    if (!m_tls) {
        QFuture<QSslConfiguration> reading = tlsConfigurationInBackground(m_extraCaFile);
        QSslConfiguration read = co_await reading;
        if (!m_tls) {
            m_tls = std::move(read);
        }
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(tls());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        body.isNull() ? m_manager->sendCustomRequest(request, verb)
                      : m_manager->sendCustomRequest(request, verb, body));
    co_await reply.get();

    if (isTransportFailure(*reply)) {
        throw HttpTransportError(reply->errorString());
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return BinaryResponse{status, reply->rawHeader("Content-Type"), reply->readAll()};
}
