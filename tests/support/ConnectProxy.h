#pragma once

// A tiny HTTP proxy on 127.0.0.1 that tunnels CONNECT requests and records each of them with the
// Proxy-Authorization it carried. When it requires credentials, a CONNECT without the expected ones
// gets "407 Proxy Authentication Required" (Basic). It can also close each connection as soon as a
// CONNECT has come, without an answer, as a proxy that drops the tunnel does.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <memory>
#include <optional>

namespace test {

struct ProxyAttempt {
    QByteArray target; // host:port of the CONNECT
    std::optional<QByteArray> proxyAuthorization;
    bool tunnelled = false;
};

class ConnectProxy {
public:
    explicit ConnectProxy(std::optional<QByteArray> requiredAuthorization = std::nullopt);
    ~ConnectProxy();

    quint16 port() const;
    // From now on every CONNECT is answered by closing the connection.
    void setClosesTunnels(bool closes) { m_closesTunnels = closes; }
    const QList<ProxyAttempt>& attempts() const { return m_attempts; }
    qsizetype tunnels() const;

private:
    // Answers one request head; true when a tunnel was opened.
    bool handleHead(QTcpSocket* client, QByteArray& buffer);

    std::unique_ptr<QTcpServer> m_server;
    std::optional<QByteArray> m_requiredAuthorization;
    QList<ProxyAttempt> m_attempts;
    bool m_closesTunnels = false;
};

} // namespace test
