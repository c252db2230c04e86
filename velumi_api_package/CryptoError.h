#pragma once

#include <QString>
#include <stdexcept>

// A cryptographic operation failed: a PKCS#12 bundle that does not open (wrong password, damaged),
// or one that lacks the key or certificate it should hold. The message never carries key material
// or a password.
class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
