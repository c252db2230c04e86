#pragma once

#include <QString>
#include <stdexcept>

// Text that should hold a record, a token or an encoded value could not be decoded: not JSON, a
// member missing or of another type, a bad date or Base64 text. The message names what was being
// read and never quotes the text itself, which may be a secret.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
