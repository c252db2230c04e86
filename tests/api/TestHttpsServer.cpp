#include "TestHttpsServer.h"

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <gtest/gtest.h>

namespace test {

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened marks the test as failed but does not stop it; the caller then
    // gets empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

QByteArray ReceivedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

TestHttpsServer::TestHttpsServer(const QString& certificateFile, const QString& keyFile)
    : m_server(std::make_unique<QSslServer>()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(certificateFile)));
    tls.setPrivateKey(QSslKey(readFile(keyFile), QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(tls);
    // Port 0 lets the system pick a free port, which port() and url() report afterwards.
    EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost, 0));
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
        while (m_server->hasPendingConnections()) {
            QPointer<QSslSocket> socket(qobject_cast<QSslSocket*>(m_server->nextPendingConnection()));
            ++m_connections;
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
                if (socket) {
                    buffer->append(socket->readAll());
                    serve(socket, *buffer);
                }
            });
            QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            // Data may have arrived before readyRead was connected, and no signal would announce
            // it again, so it is served here.
            if (socket->bytesAvailable() > 0) {
                buffer->append(socket->readAll());
                serve(socket, *buffer);
            }
        }
    });
}

TestHttpsServer::~TestHttpsServer() {
    // The sockets are children of the server and are destroyed with it. Cutting their connections
    // first keeps a late signal from calling into this object during its destruction.
    for (QObject* child : m_server->children()) {
        child->disconnect();
    }
}

quint16 TestHttpsServer::port() const {
    return m_server->serverPort();
}

QUrl TestHttpsServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

void TestHttpsServer::setAnswer(const QByteArray& path, const QByteArray& answer) {
    m_answers.insert(path, answer);
}

QByteArray TestHttpsServer::answer(int status, const QByteArray& contentType, const QByteArray& body,
                                   const QByteArray& extraHeaders) {
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    if (!contentType.isEmpty()) {
        text += "Content-Type: " + contentType + "\r\n";
    }
    // Each line in extraHeaders must bring its own line end, because the blank line that closes
    // the head follows directly.
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
    return text;
}

void TestHttpsServer::serve(QSslSocket* socket, QByteArray& buffer) {
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        ReceivedRequest request;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
        }
        contentLength = request.header("Content-Length").toLongLong();
        // The body is not complete yet: with headEnd at 100 and a length of 20, 124 bytes are
        // needed. The buffer stays untouched until more data arrives. Without a Content-Length
        // header the length is 0.
        if (buffer.size() < headEnd + 4 + contentLength) {
            return;
        }
        request.body = buffer.mid(headEnd + 4, contentLength);
        buffer.remove(0, headEnd + 4 + contentLength);
        m_requests.append(request);

        // Answers are looked up without the query, so "/a?x=1" finds the one for "/a"; the
        // recorded request keeps the full target.
        const QByteArray path = request.path.left(request.path.indexOf('?') < 0 ? request.path.size()
                                                                                : request.path.indexOf('?'));
        const QByteArray reply = m_answers.value(path, answer(404, "text/plain", "not found"));
        // An empty answer stands for a connection cut without a reply; the request has been
        // recorded by then.
        if (reply.isEmpty()) {
            socket->abort();
            return;
        }
        socket->write(reply);
        if (reply.contains("\r\nConnection: close\r\n")) {
            socket->disconnectFromHost();
            return;
        }
    }
}

} // namespace test
