#include "velumi_api_package/src/WebSignIn.h"

#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/ServiceUrl.h"
#include "velumi_api_package/SignInRefusedError.h"
#include "velumi_api_package/TokenExpiry.h"

#include <QCryptographicHash>

QString codeChallengeS256(const QString& verifier) {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl authorizeUrl(const QUrl& authUri, const FormFields& parameters) {
    QUrl url = serviceUrl(authUri, QStringLiteral("/oauth/authorize"));
    // Already encoded: strict mode keeps every escape and "+" as it is.
    url.setQuery(QString::fromLatin1(formEncode(parameters)), QUrl::StrictMode);
    return url;
}

QString checkSignInCallback(const QUrl& callback, const QString& expectedState) {
    const QByteArray query = callback.query(QUrl::FullyEncoded).toLatin1();
    if (const auto error = formValue(query, QStringLiteral("error"))) {
        throw SignInRefusedError(*error);
    }
    if (formValue(query, QStringLiteral("state")) != expectedState) {
        throw PlainException(QStringLiteral("Invalid state parameter"));
    }
    const auto code = formValue(query, QStringLiteral("code"));
    if (!code) {
        throw PlainException(QStringLiteral("No code parameter in response"));
    }
    return *code;
}

void checkIdTokenNonce(const QString& idToken, const QString& expectedNonce) {
    const auto payload = decodeTokenPayload(idToken);
    const auto nonce = payload.find("nonce");
    if (expectedNonce.isEmpty() || nonce == payload.end() || !nonce->is_string() ||
        QString::fromStdString(nonce->get<std::string>()) != expectedNonce) {
        throw PlainException(QStringLiteral("Invalid nonce in the ID token"));
    }
}

QString withoutCertificateMarkers(QString pem) {
    pem.remove(QStringLiteral("-----BEGIN CERTIFICATE-----"));
    pem.remove(QStringLiteral("-----END CERTIFICATE-----"));
    return pem;
}
