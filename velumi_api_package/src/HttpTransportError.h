#pragma once

#include <QString>
#include <stdexcept>

// The HTTP client could not carry out a request: no connection, name not resolved, connection
// closed, TLS verification failed, proxy refused. The message is the HTTP client's own.
class HttpTransportError : public std::runtime_error {
public:
    explicit HttpTransportError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
