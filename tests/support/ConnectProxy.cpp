/*
 * Accepts clients on the Qt event loop, gathers each request head and then refuses, drops or
 * relays the connection. The reading handler collects bytes per client until the blank line and
 * passes them to handleHead, which logs the attempt and decides. After a refusal the same client
 * may try again; for a tunnel, handleHead swaps the reading handler for ones that copy bytes both
 * ways. Nothing moves unless an event loop is running.
 */
#include "ConnectProxy.h"

#include <QPointer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace test {

ConnectProxy::ConnectProxy(std::optional<QByteArray> requiredAuthorization)
    : m_server(std::make_unique<QTcpServer>())
    , m_requiredAuthorization(std::move(requiredAuthorization)) {
    // Port 0 lets the system pick a free port, which port() then reports.
    EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost, 0));
    QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
        while (m_server->hasPendingConnections()) {
            QPointer<QTcpSocket> client(m_server->nextPendingConnection());
            // Shared with the handler so that a head arriving in several pieces adds up across its
            // calls.
            auto buffer = std::make_shared<QByteArray>();
            auto headDone = std::make_shared<bool>(false);
            QObject::connect(client, &QIODevice::readyRead, client, [this, client, buffer, headDone] {
                if (!client || *headDone) {
                    return;
                }
                buffer->append(client->readAll());
                if (buffer->contains("\r\n\r\n")) {
                    // After a 407 the client may send its next CONNECT on the same connection.
                    *headDone = handleHead(client, *buffer);
                    if (!*headDone) {
                        buffer->clear();
                    }
                }
            });
            QObject::connect(client, &QAbstractSocket::disconnected, client, &QObject::deleteLater);
        }
    });
}

ConnectProxy::~ConnectProxy() {
    // Client sockets are children of the server and go with it, after the other members are gone.
    // Without their connections, no handler can run on this half-destroyed object.
    for (QObject* child : m_server->children()) {
        child->disconnect();
    }
}

quint16 ConnectProxy::port() const {
    return m_server->serverPort();
}

// Counts accepted CONNECTs: the flag is set before the target is reached.
qsizetype ConnectProxy::tunnels() const {
    return std::count_if(m_attempts.begin(), m_attempts.end(),
                         [](const ProxyAttempt& a) { return a.tunnelled; });
}

// Returns false only after a 407, so the caller reads another head; a dropped connection also
// returns true.
bool ConnectProxy::handleHead(QTcpSocket* client, QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // Bytes the client sent right behind its head belong to the tunnel and are forwarded first.
    const QByteArray rest = buffer.mid(headEnd + 4);
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');

    ProxyAttempt attempt;
    attempt.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).trimmed().compare("Proxy-Authorization", Qt::CaseInsensitive) == 0) {
            attempt.proxyAuthorization = line.mid(colon + 1).trimmed();
        }
    }
    // A missing header is an empty optional, which differs from the required value and so gets the
    // 407 too.
    if (requestLine.value(0) != "CONNECT" ||
        (m_requiredAuthorization && attempt.proxyAuthorization != m_requiredAuthorization)) {
        m_attempts.append(attempt);
        client->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"velumi-test\"\r\n"
                      "Content-Length: 0\r\nProxy-Connection: keep-alive\r\n\r\n");
        return false;
    }
    if (m_closesTunnels) {
        m_attempts.append(attempt);
        client->abort();
        return true;
    }
    attempt.tunnelled = true;
    m_attempts.append(attempt);

    // The last colon splits the target: "localhost:8443" gives host "localhost" and port 8443.
    const qsizetype colon = attempt.target.lastIndexOf(':');
    QPointer<QTcpSocket> upstream(new QTcpSocket(client));
    QPointer<QTcpSocket> downstream(client);
    auto pending = std::make_shared<QByteArray>(rest);
    // Removes the head handler, or it would compete with the relay for the same bytes.
    QObject::disconnect(client, &QIODevice::readyRead, nullptr, nullptr);
    QObject::connect(client, &QIODevice::readyRead, client, [downstream, upstream, pending] {
        if (!downstream || !upstream) {
            return;
        }
        if (upstream->state() == QAbstractSocket::ConnectedState) {
            upstream->write(downstream->readAll());
        } else {
            // Held back until the target is connected, then flushed in order after the 200.
            pending->append(downstream->readAll());
        }
    });
    QObject::connect(upstream, &QAbstractSocket::connected, upstream, [downstream, upstream, pending] {
        if (downstream && upstream) {
            downstream->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream->write(*pending);
            pending->clear();
        }
    });
    QObject::connect(upstream, &QIODevice::readyRead, upstream, [downstream, upstream] {
        if (downstream && upstream) {
            downstream->write(upstream->readAll());
        }
    });
    QObject::connect(upstream, &QAbstractSocket::disconnected, upstream, [downstream] {
        if (downstream) {
            downstream->disconnectFromHost();
        }
    });
    QObject::connect(client, &QAbstractSocket::disconnected, upstream, [upstream] {
        if (upstream) {
            upstream->disconnectFromHost();
        }
    });
    upstream->connectToHost(QString::fromLatin1(attempt.target.left(colon)),
                            attempt.target.mid(colon + 1).toUShort());
    return true;
}

} // namespace test
