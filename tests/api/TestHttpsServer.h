#pragma once

// A small HTTPS server on 127.0.0.1 for the tests: answers each path with canned bytes and records
// what it received.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslServer>
#include <QUrl>
#include <memory>

namespace test {

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

class TestHttpsServer {
public:
    TestHttpsServer(const QString& certificateFile, const QString& keyFile);
    ~TestHttpsServer();

    quint16 port() const;
    QUrl url(const QString& path) const;

    // The complete answer (status line, header fields, body) to send for the path. An empty answer
    // closes the connection without answering; one with "Connection: close" closes it after writing.
    // Paths without an answer get a 404.
    void setAnswer(const QByteArray& path, const QByteArray& answer);
    static QByteArray answer(int status, const QByteArray& contentType, const QByteArray& body,
                             const QByteArray& extraHeaders = {});

    const QList<ReceivedRequest>& requests() const { return m_requests; }
    // The connections accepted so far (their TLS handshake done).
    int connections() const { return m_connections; }

private:
    void serve(QSslSocket* socket, QByteArray& buffer);

    std::unique_ptr<QSslServer> m_server;
    QMap<QByteArray, QByteArray> m_answers;
    QList<ReceivedRequest> m_requests;
    int m_connections = 0;
};

} // namespace test
