#pragma once

#include <QString>
#include <stdexcept>

// A component was asked to do something it cannot do in its present state, for example the sign-in
// window when its browser component is not installed.
class StateError : public std::logic_error {
public:
    explicit StateError(const QString& message)
        : std::logic_error(QStringLiteral("Bad state: %1").arg(message).toStdString())
        , m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
