#pragma once

#include "velumi_api_package/PlainException.h"

#include <QString>

// The sign-in's callback carried an OAuth "error": the user or the service refused the sign-in. The
// text form is that of the plain error ("Exception: Error during authentication: " + the error);
// error() is the OAuth error code itself ("access_denied", "server_error", ...).
class SignInRefusedError : public PlainException {
public:
    explicit SignInRefusedError(const QString& error)
        : PlainException(QStringLiteral("Error during authentication: ") + error)
        , m_error(error) {}

    const QString& error() const { return m_error; }

private:
    QString m_error;
};
