#include "velumi_api_package/src/HttpClient.h"

#include "BuildConfig.h"
#include "my_logger/models/MyLogger.h"
#include "platform/SecretMemory.h"
#include "velumi_api_package/src/HttpBodyDecoding.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSharedPointer>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <map>
#include <string.h>

namespace {

// The clients that exist, each with the serial number it was made with (all on the UI thread). A
// request that waited for the trust store goes on only if its client still exists: the client may
// have been destroyed meanwhile, and a new one may even have taken its address.
std::map<const HttpClient*, quint64>& liveClients() {
    static std::map<const HttpClient*, quint64> clients;
    return clients;
}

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

// "host:port" of an HTTP proxy, an IPv6 host in brackets.
QString proxyName(const QNetworkProxy& proxy) {
    const QString host = proxy.hostName().contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + proxy.hostName() + QLatin1Char(']')
                             : proxy.hostName();
    return host + QLatin1Char(':') + QString::number(proxy.port());
}

// What the HTTP proxy of the request did, when the failure was its.
std::optional<ProxyFault> proxyFaultOf(QNetworkReply::NetworkError error, const QNetworkProxy& route) {
    if (route.type() != QNetworkProxy::HttpProxy) {
        return std::nullopt;
    }
    switch (error) {
    // Through an HTTP proxy, the connection and the name lookup that can fail are the proxy's.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return ProxyFault{ProxyFault::Kind::unreachable, proxyName(route)};
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return ProxyFault{ProxyFault::Kind::authenticationRequired, proxyName(route)};
    case QNetworkReply::ProxyConnectionClosedError:
        return ProxyFault{ProxyFault::Kind::tunnelClosed, proxyName(route)};
    default:
        return std::nullopt;
    }
}

// Whether a TCP connection to the proxy opens within a few seconds.
QCoro::Task<bool> proxyAnswers(QNetworkProxy proxy) {
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(proxy.hostName(), proxy.port());
    // Until it is connected, or back to unconnected after a refusal, or the time is up.
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState) {
        auto changed = qCoro(&socket, &QAbstractSocket::stateChanged, std::chrono::seconds(3));
        if (!co_await std::move(changed)) {
            break;
        }
    }
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    co_return connected;
}

} // namespace

QString HttpClient::buildExtraCaFile() {
    return QString::fromUtf8(BuildConfig::extraCaFile);
}

std::chrono::milliseconds HttpClient::buildRequestTimeout() {
    return std::chrono::seconds(BuildConfig::requestTimeoutSeconds);
}

void HttpClient::abortAll() {
    // abort() finishes the reply at once, and its awaiting coroutine may resume right inside it.
    const std::set<QNetworkReply*> inFlight = m_inFlight;
    for (QNetworkReply* reply : inFlight) {
        if (m_inFlight.count(reply) != 0) {
            reply->setProperty("velumiEnd", QStringLiteral("The request was cancelled"));
            reply->abort();
        }
    }
    // Connections kept alive for the next request go too: they may lead the old route.
    if (m_manager) {
        m_manager->clearConnectionCache();
    }
}

HttpClient::HttpClient(const QString& extraCaFile)
    : m_extraCaFile(extraCaFile) {
    static quint64 serials = 0;
    liveClients()[this] = ++serials;
}

HttpClient::~HttpClient() {
    liveClients().erase(this);
}

QNetworkAccessManager& HttpClient::manager() {
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setProxyFactory(new CurrentRouteFactory()); // the manager owns it
    }
    return *m_manager;
}

QFuture<QSslConfiguration> HttpClient::tlsReading() {
    if (!m_tlsReading) {
        m_tlsReading = tlsConfigurationInBackground(m_extraCaFile);
    }
    return *m_tlsReading;
}

void HttpClient::prepare(const QUrl& server) {
    if (server.scheme() != QLatin1String("https") || server.host().isEmpty()) {
        return;
    }
    // The watcher belongs to the manager: when the client goes first, the connection is not opened.
    // (Qt 6.4's QFuture::then with a context asserts that the context outlives the future.)
    QNetworkAccessManager* const network = &manager();
    auto* const watcher = new QFutureWatcher<QSslConfiguration>(network);
    QObject::connect(watcher, &QFutureWatcherBase::finished, network, [this, network, watcher, server] {
        watcher->deleteLater();
        if (!m_tls) {
            m_tls = watcher->result();
        }
        // Offering HTTP/2 as the requests do (Qt's default for them), so that they find the connection
        // open: Qt keeps connections that may speak HTTP/2 apart from those that may not.
        QSslConfiguration tls = *m_tls;
        tls.setAllowedNextProtocols(
            {QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
        network->connectToHostEncrypted(server.host(), static_cast<quint16>(server.port(443)), tls);
    });
    watcher->setFuture(tlsReading());
}

const QSslConfiguration& HttpClient::tls() {
    if (!m_tls) {
        m_tls = tlsConfiguration(m_extraCaFile);
    }
    return *m_tls;
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray verb, QUrl url, HttpHeaders headers, QByteArray body) {
    auto sent = sendForBytes(std::move(verb), std::move(url), std::move(headers), std::move(body));
    BinaryResponse answer = co_await std::move(sent);
    HttpResponse response{answer.statusCode, decodeHttpBody(answer.body, answer.contentType)};
    // Answers carry tokens and profile bundles: the bytes (which the reply's buffer shares) are
    // overwritten once decoded; the text is the caller's to wipe.
    wipeSecret(answer.body);
    co_return response;
}

QCoro::Task<HttpClient::BinaryResponse> HttpClient::sendForBytes(QByteArray verb, QUrl url,
                                                                 HttpHeaders headers, QByteArray body,
                                                                 std::optional<qint64> maxBodyBytes) {
    if (!m_tls) {
        const quint64 serial = liveClients().at(this);
        QFuture<QSslConfiguration> reading = tlsReading();
        QSslConfiguration read = co_await reading;
        const auto client = liveClients().find(this);
        if (client == liveClients().end() || client->second != serial) {
            throw HttpTransportError(
                QStringLiteral("The HTTP client was closed before the request was sent"));
        }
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

    // The same route the manager asks its factory for, kept to name the proxy should it fail.
    const QNetworkProxy route = ProxiedHttpOverrides::currentRoute(url);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(body.isNull()
                                                          ? manager().sendCustomRequest(request, verb)
                                                          : manager().sendCustomRequest(request, verb, body));
    QNetworkReply* const raw = reply.get();
    m_inFlight.insert(raw);
    struct Untrack {
        std::set<QNetworkReply*>& inFlight;
        QNetworkReply* reply;
        ~Untrack() {
            if (reply) {
                inFlight.erase(reply);
            }
        }
    } untrack{m_inFlight, raw};

    // One deadline for the whole request (Qt's transfer timeout restarts with every byte that comes).
    const auto limit = m_requestTimeout;
    auto* deadline = new QTimer(raw); // the reply owns it
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, raw, [raw, limit] {
        raw->setProperty("velumiEnd", QStringLiteral("No complete answer from %1 within %2 s")
                                          .arg(raw->url().host())
                                          .arg(std::chrono::duration<double>(limit).count()));
        raw->abort();
    });
    deadline->start(limit);
    if (maxBodyBytes) {
        const qint64 max = *maxBodyBytes;
        QObject::connect(
            raw, &QNetworkReply::downloadProgress, raw, [raw, max](qint64 received, qint64 total) {
                if (received > max || total > max) {
                    raw->setProperty("velumiEnd",
                                     QStringLiteral("The answer is larger than %1 bytes").arg(max));
                    raw->abort();
                }
            });
    }
    co_await raw;
    deadline->stop();

    const QString ended = raw->property("velumiEnd").toString();
    if (!ended.isEmpty()) {
        throw HttpTransportError(ended);
    }
    if (isTransportFailure(*raw)) {
        const QString message = raw->errorString();
        const QNetworkReply::NetworkError error = raw->error();
        std::optional<ProxyFault> fault = proxyFaultOf(error, route);
        if (!fault && route.type() == QNetworkProxy::HttpProxy &&
            error == QNetworkReply::UnknownNetworkError) {
            // Qt reports a proxy that refuses the connection so for HTTPS requests: try it. Done with the
            // reply and with this client first: either may be gone when the try ends.
            m_inFlight.erase(raw);
            untrack.reply = nullptr;
            reply.reset();
            auto probe = proxyAnswers(route);
            if (!co_await std::move(probe)) {
                fault = ProxyFault{ProxyFault::Kind::unreachable, proxyName(route)};
            }
        }
        throw HttpTransportError(message, std::move(fault));
    }
    const QDateTime serverTime =
        QDateTime::fromString(QString::fromLatin1(raw->rawHeader("Date")), Qt::RFC2822Date);
    if (serverTime.isValid()) {
        m_lastServerTime = ServerTime{serverTime.toUTC(), QDateTime::currentDateTimeUtc()};
    }
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    BinaryResponse answer{status, raw->rawHeader("Content-Type"), raw->readAll()};
    // Qt's HTTP thread hands an answer of known length over in a buffer of its own, which the reply
    // frees without overwriting it: answers carry tokens and profile bundles, so it is overwritten
    // here once read.
    const auto downloaded =
        raw->attribute(QNetworkRequest::DownloadBufferAttribute).value<QSharedPointer<char>>();
    if (downloaded) {
        ::explicit_bzero(downloaded.data(), static_cast<std::size_t>(answer.body.size()));
    }
    co_return answer;
}
