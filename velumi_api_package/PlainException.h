#pragma once

#include <QString>
#include <stdexcept>

// An error of the service client that carries only a message, raised by the web sign-in and by init.
// Its text form, which the login screen shows, is "Exception: " + message ("Exception" without one).
class PlainException : public std::runtime_error {
public:
    explicit PlainException(const QString& message = {})
        : std::runtime_error(textForm(message).toStdString())
        , m_message(message) {}

    const QString& message() const { return m_message; }

    static QString textForm(const QString& message) {
        return message.isEmpty() ? QStringLiteral("Exception") : QStringLiteral("Exception: ") + message;
    }

private:
    QString m_message;
};
