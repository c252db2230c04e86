/*
 * Prepares a web sign-in and checks what comes back from it. The verifier becomes a challenge and
 * the parameters an authorize URL; later the callback URL is reduced to its code and the ID token
 * is matched by its nonce. Nothing is kept between calls, so the caller must hold the state and
 * nonce it sent until the answers arrive.
 */
#include "velumi_api_package/src/WebSignIn.h"

#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/ServiceUrl.h"
#include "velumi_api_package/SignInRefusedError.h"
#include "velumi_api_package/TokenExpiry.h"
#include "velumi_api_package/src/OpenSslModule.h"

#include <QCryptographicHash>

QString codeChallengeS256(const QString& verifier) {
    // A SHA-256 hash has 32 bytes, which Base64 turns into 44 characters with one "=" at the end;
    // dropping that leaves 43.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl authorizeUrl(const QUrl& authUri, const FormFields& parameters) {
    QUrl url = serviceUrl(authUri, QStringLiteral("/oauth/authorize"));
    // Already encoded: strict mode keeps every escape and "+" as it is.
    url.setQuery(QString::fromLatin1(formEncode(parameters)), QUrl::StrictMode);
    return url;
}

namespace {

// The service's own text, for the log only: as long as a line, without control characters.
QString serviceText(QString text) {
    constexpr qsizetype longest = 200;
    if (text.size() > longest) {
        text = text.left(longest) + QStringLiteral("...");
    }
    for (auto& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

bool sameSecret(const QString& received, const QString& expected) {
    return OpenSslModule::functions().equalInConstantTime(received.toUtf8(), expected.toUtf8());
}

} // namespace

QString checkSignInCallback(const QUrl& callback, const QString& expectedState) {
    // Kept encoded, so that an escaped "&" inside a value is not taken for the end of a field.
    const QByteArray query = callback.query(QUrl::FullyEncoded).toLatin1();
    // The state first: an answer to another sign-in (or from anyone but the service) says nothing,
    // not even an error.
    const auto state = formValue(query, QStringLiteral("state"));
    // An empty expected state is refused as well; otherwise a callback with an empty "state" would
    // match it.
    if (!state || expectedState.isEmpty() || !sameSecret(*state, expectedState)) {
        throw PlainException(QStringLiteral("Invalid state parameter"));
    }
    if (const auto error = formValue(query, QStringLiteral("error"))) {
        throw SignInRefusedError(serviceText(*error));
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
    // The order matters: the end iterator must not be dereferenced, and reading a number or null
    // as a string would throw a JSON type error instead.
    if (expectedNonce.isEmpty() || nonce == payload.end() || !nonce->is_string() ||
        !sameSecret(QString::fromStdString(nonce->get<std::string>()), expectedNonce)) {
        throw PlainException(QStringLiteral("Invalid nonce in the ID token"));
    }
}

QString withoutCertificateMarkers(QString pem) {
    // Removes every occurrence, so a chain of certificates also loses the markers between its
    // parts.
    pem.remove(QStringLiteral("-----BEGIN CERTIFICATE-----"));
    pem.remove(QStringLiteral("-----END CERTIFICATE-----"));
    return pem;
}
