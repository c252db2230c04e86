#pragma once

#include <QString>
#include <stdexcept>

// A failure reported by a platform component (the sign-in window, the keyring, ...), with a code
// that callers can tell apart, such as "CANCELED" when the user closed the sign-in window.
class PlatformException : public std::runtime_error {
public:
    PlatformException(const QString& code, const QString& message)
        : std::runtime_error(QStringLiteral("PlatformException(%1, %2)").arg(code, message).toStdString())
        , m_code(code)
        , m_message(message) {}

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }

    static inline const QString canceled = QStringLiteral("CANCELED");

private:
    QString m_code;
    QString m_message;
};
