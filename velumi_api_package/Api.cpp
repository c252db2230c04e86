#include "velumi_api_package/Api.h"

#include "BuildConfig.h"
#include "my_logger/core/StackTrace.h"
#include "my_logger/models/LogLevel.h"
#include "my_logger/models/MyLogger.h"
#include "platform/SecretMemory.h"
#include "platform/SecretStore.h"
#include "platform/SignInWindow.h"
#include "platform/StateError.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/ExceptionType.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/HttpProxyRestore.h"
#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/Profile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/ServiceAnswers.h"
#include "velumi_api_package/ServiceUrl.h"
#include "velumi_api_package/TokenExpiry.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_api_package/src/HttpClient.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_api_package/src/JsonFields.h"
#include "velumi_api_package/src/OpenSslModule.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_api_package/src/WebSignIn.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <cstdio>

namespace {

const QString redirectPath = QStringLiteral("://callback");
const QString tokenAnswer = QStringLiteral("The token answer");
const QString certificateAnswer = QStringLiteral("The certificate sign-in answer");

// The failed token requests write plain lines to standard output, not to the log.
void printLine(const QString& line) {
    const QByteArray utf8 = line.toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fflush(stdout);
}

// The content type of a request body: the caller's, with its charset set to UTF-8.
QByteArray withUtf8Charset(const QByteArray& contentType) {
    QList<QByteArray> parts = contentType.split(';');
    QByteArray result = parts.takeFirst().trimmed();
    for (const QByteArray& part : parts) {
        const QByteArray parameter = part.trimmed();
        if (!parameter.isEmpty() && !parameter.toLower().startsWith("charset=")) {
            result += "; " + parameter;
        }
    }
    return result + "; charset=utf-8";
}

// A secret read from the keyring into a SecretBuffer; the text the keyring module gave is overwritten.
std::optional<SecretBuffer> takeSecret(std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    SecretBuffer secret = SecretBuffer::fromText(*text);
    wipeSecret(text);
    return secret;
}

// Whether the token has expired, read from a heap copy that is overwritten afterwards.
bool isExpired(const SecretBuffer& token) {
    QString text = token.toText();
    const WipeOnExit wipe(text);
    return isTokenExpired(text);
}

// A keyring write of the session of `generation` that nobody waits for and whose outcome nobody
// observes.
QCoro::Task<> writeSecretWithoutWaiting(QString key, SecretBuffer value, quint64 generation) {
    try {
        co_await SecretStore::write(key, std::move(value), generation);
    } catch (...) {
        // Not observed: the record is written again the next time it changes.
    }
}

std::unique_ptr<Api>& processApi() {
    static std::unique_ptr<Api> api;
    return api;
}

// A keyring write or removal that nobody waits for: its failure is logged.
QCoro::Task<> storeProxyConfigInBackground(std::optional<SecretBuffer> json) {
    const quint64 generation = SecretStore::writeGeneration();
    try {
        if (json) {
            co_await SecretStore::write(SecretStoreKeys::proxyConfig, std::move(*json), generation);
        } else {
            co_await SecretStore::remove(SecretStoreKeys::proxyConfig);
        }
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error while saving proxy config"),
                      LogLevel::ERROR, StackTrace::current());
    }
}

} // namespace

Api& Api::instance() {
    auto& api = processApi();
    if (!api) {
        api.reset(new Api());
        // The HTTP client must go before the application object does.
        static const bool cleanupRegistered = [] {
            qAddPostRoutine([] { processApi().reset(); });
            return true;
        }();
        (void)cleanupRegistered;
    }
    return *api;
}

void Api::resetForTesting() {
    auto& api = processApi();
    if (!api) {
        return;
    }
    api->m_apiUri.clear();
    api->m_authUri.clear();
    api->m_clientId.clear();
    api->m_httpClient = std::make_unique<HttpClient>();
    api->m_scope.clear();
    api->m_accessToken.reset();
    api->m_refreshToken.reset();
    api->m_idToken.reset();
    api->m_initialized = false;
}

Api::Api()
    : m_httpClient(std::make_unique<HttpClient>()) {}

Api::~Api() = default;

QString Api::_getRandomString(qsizetype length) {
    return OpenSslModule::functions().secureRandomString(length, randomAlphabet);
}

QByteArray Api::_aesCbcDecrypt(const QByteArray& key, const QByteArray& data) {
    return OpenSslModule::functions().aesCbcDecrypt(key, data);
}

QCoro::Task<bool> Api::init(QUrl apiUri, QUrl authUri) {
    m_apiUri = std::move(apiUri);
    m_authUri = std::move(authUri);
    m_clientId = QString::fromUtf8(BuildConfig::clientId);
    m_scope = defaultScope;
    if (m_initialized) {
        throw PlainException(QStringLiteral("API is already initialized"));
    }
    m_initialized = true;

    const quint64 generation = SecretStore::writeGeneration();
    co_await restoreHttpProxy(*this, HttpProxyRestore::ForInit);

    // A reset while the keyring is read leaves the tokens read before it out of memory.
    auto idTokenText = co_await SecretStore::read(SecretStoreKeys::idToken);
    auto idToken = takeSecret(idTokenText);
    SecretStore::requireWriteGeneration(generation);
    if (idToken) {
        m_idToken = std::move(idToken);
    }
    bool valid = false;
    auto accessTokenText = co_await SecretStore::read(SecretStoreKeys::accessToken);
    auto accessToken = takeSecret(accessTokenText);
    SecretStore::requireWriteGeneration(generation);
    if (accessToken && !isExpired(*accessToken)) {
        m_accessToken = std::move(accessToken);
        valid = true;
    }
    auto refreshTokenText = co_await SecretStore::read(SecretStoreKeys::refreshToken);
    auto refreshToken = takeSecret(refreshTokenText);
    SecretStore::requireWriteGeneration(generation);
    if (refreshToken && !isExpired(*refreshToken)) {
        m_refreshToken = std::move(refreshToken);
        if (valid) {
            co_return true;
        }
        valid = co_await _doTokenRefresh();
    }
    if (valid) {
        co_return true;
    }

    auto device = co_await getLocalUserPEMProfile();
    const auto forgetKey = qScopeGuard([&device] {
        if (device) {
            wipeSecret(device->privateKey);
        }
    });
    if (device) {
        co_return co_await _doCertificateAuthentication(withoutCertificateMarkers(device->clientCert),
                                                        device->privateKey);
    }
    const auto legacy = co_await SecretStore::read(SecretStoreKeys::cert);
    if (!legacy) {
        co_return false;
    }
    co_return co_await migrateLegacyCertificate(*legacy);
}

QCoro::Task<bool> Api::migrateLegacyCertificate(QString record) {
    const quint64 generation = SecretStore::writeGeneration();
    const LegacyCertificateRecord legacy = legacyCertificateRecordFromJson(record);
    const QByteArray& bundle = legacy.bundle;
    const QString& identity = legacy.identity;
    const QString& ca = legacy.ca;
    const QString password = QString::fromUtf8(BuildConfig::legacyBundlePassword);

    Pkcs12Pem pem = getPEMFromVelumiPkcs12(bundle, password);
    const auto forgetKey = qScopeGuard([&pem] { wipeSecret(pem.privateKey); });
    const bool signedIn =
        co_await _doCertificateAuthentication(withoutCertificateMarkers(pem.clientCert), pem.privateKey);
    if (!signedIn) {
        co_return false;
    }

    const QString serial = identity.section(QLatin1Char('@'), 0, 0);
    const QList<Profile> profiles = co_await Profile::getUserProfiles(*this);
    const auto match = std::find_if(profiles.cbegin(), profiles.cend(),
                                    [&](const Profile& profile) { return profile.serial == serial; });
    if (match == profiles.cend()) {
        throw PlainException(
            QStringLiteral("The profile of the legacy certificate record is not among the user's profiles"));
    }
    PFXProfile migrated;
    static_cast<Profile&>(migrated) = *match;
    migrated.serial = serial;
    QByteArray encoded = bundle.toBase64();
    migrated.data = SecretBuffer(encoded);
    wipeSecret(encoded);
    migrated.identity = identity;
    migrated.radiusCN = QString::fromUtf8(BuildConfig::legacyRadiusCN);
    migrated.radiusCA =
        QStringLiteral("-----BEGIN CERTIFICATE-----\n") + ca + QStringLiteral("\n-----END CERTIFICATE-----");
    migrated.password = SecretBuffer::fromText(password);
    writeSecretWithoutWaiting(SecretStoreKeys::userProfile, migrated.toSecretJson(), generation);
    co_return true;
}

QCoro::Task<> Api::authenticateUser(SignInWindow& window) {
    const quint64 generation = SecretStore::writeGeneration();
    const QString state = _getRandomString(12);
    const QString nonce = _getRandomString(12);
    const QString verifier = _getRandomString(64);
    const QString redirectUri = callbackScheme + redirectPath;
    const QUrl url =
        authorizeUrl(m_authUri, {{QStringLiteral("client_id"), m_clientId},
                                 {QStringLiteral("response_type"), QStringLiteral("code")},
                                 {QStringLiteral("redirect_uri"), redirectUri},
                                 {QStringLiteral("state"), state},
                                 {QStringLiteral("nonce"), nonce},
                                 {QStringLiteral("reponse_mode"), QStringLiteral("query")},
                                 {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                                 {QStringLiteral("code_challenge"), codeChallengeS256(verifier)},
                                 {QStringLiteral("scope"), m_scope}});

    // While the user signs in: the trust store and the connection of the token request.
    httpClient().prepare(m_authUri);
    auto signingIn = window.authenticate(url, callbackScheme);
    const QUrl callback = co_await std::move(signingIn);
    const QString code = checkSignInCallback(callback, state);

    const FormFields fields{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("client_id"), m_clientId},
                            {QStringLiteral("code_verifier"), verifier},
                            {QStringLiteral("redirect_uri"), redirectUri}};
    HttpResponse response = co_await sendTokenRequest(fields);
    const WipeOnExit wipeAnswer(response.body);
    if (response.statusCode != 200) {
        throw PlainException(QStringLiteral("Error during token request: ") + response.body);
    }
    const auto json = jsonfields::parseSecretText(response.body, tokenAnswer);
    SecretBuffer accessToken = jsonfields::requireSecret(*json, "access_token", tokenAnswer);
    SecretBuffer refreshToken = jsonfields::requireSecret(*json, "refresh_token", tokenAnswer);
    SecretBuffer idToken = jsonfields::requireSecret(*json, "id_token", tokenAnswer);
    {
        QString idTokenText = idToken.toText();
        const WipeOnExit wipe(idTokenText);
        checkIdTokenNonce(idTokenText, nonce);
    }
    auto storing =
        storeTokens(std::move(accessToken), std::move(refreshToken), std::move(idToken), generation);
    co_await std::move(storing);
}

QCoro::Task<> Api::storeTokens(SecretBuffer accessToken, SecretBuffer refreshToken, SecretBuffer idToken,
                               quint64 generation) {
    SecretStore::requireWriteGeneration(generation);
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    m_idToken = idToken;
    co_await SecretStore::write(SecretStoreKeys::accessToken, accessToken, generation);
    co_await SecretStore::write(SecretStoreKeys::refreshToken, refreshToken, generation);
    co_await SecretStore::write(SecretStoreKeys::idToken, idToken, generation);
}

QCoro::Task<SecretBuffer> Api::getAccessToken() {
    // Copies: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty the field.
    if (m_accessToken && !isExpired(*m_accessToken)) {
        co_return SecretBuffer(*m_accessToken);
    }
    if (m_refreshToken && !isExpired(*m_refreshToken)) {
        const bool refreshed = co_await _doTokenRefresh();
        if (refreshed) {
            co_return SecretBuffer(*m_accessToken);
        }
    }
    auto device = co_await getLocalUserPEMProfile();
    const auto forgetKey = qScopeGuard([&device] {
        if (device) {
            wipeSecret(device->privateKey);
        }
    });
    if (device) {
        const bool signedIn = co_await _doCertificateAuthentication(
            withoutCertificateMarkers(device->clientCert), device->privateKey);
        if (signedIn) {
            co_return SecretBuffer(*m_accessToken);
        }
    }
    throw VelumiApiException(
        ExceptionType::authenticationFailure,
        QStringLiteral("getAccessToken finished without being able to renew the access token"));
}

QCoro::Task<HttpResponse> Api::get(QUrl uri) {
    return sendAuthorised("GET", std::move(uri), std::nullopt, {});
}

QCoro::Task<HttpResponse> Api::post(QUrl uri, QString body, HttpHeaders headers) {
    return sendAuthorised("POST", std::move(uri), std::move(body), std::move(headers));
}

QCoro::Task<HttpResponse> Api::put(QUrl uri, QString body, HttpHeaders headers) {
    return sendAuthorised("PUT", std::move(uri), std::move(body), std::move(headers));
}

QCoro::Task<HttpResponse> Api::delete_(QUrl uri) {
    return sendAuthorised("DELETE", std::move(uri), std::nullopt, {});
}

QCoro::Task<HttpResponse> Api::sendAuthorised(QByteArray verb, QUrl uri, std::optional<QString> body,
                                              HttpHeaders callerHeaders) {
    try {
        const SecretBuffer token = co_await getAccessToken();
        // The request keeps this array (shared, not copied) until it is sent: overwritten afterwards.
        QByteArray authorization;
        authorization.reserve(7 + static_cast<qsizetype>(token.size()));
        authorization.append("Bearer ").append(token.view());
        const WipeOnExit wipeAuthorization(authorization);
        HttpHeaders headers{{QByteArrayLiteral("authorization"), authorization}};
        QByteArray payload;
        if (body) {
            bool contentType = false;
            for (auto [name, value] : callerHeaders) {
                if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
                    value = withUtf8Charset(value);
                    contentType = true;
                }
                headers.append({name, value});
            }
            if (!contentType) {
                headers.append(
                    {QByteArrayLiteral("content-type"), QByteArrayLiteral("text/plain; charset=utf-8")});
            }
            payload = body->toUtf8();
            if (payload.isNull()) {
                payload = QByteArray(""); // an empty body is still a body
            }
        }
        auto sending = m_httpClient->send(verb, uri, headers, payload);
        co_return co_await std::move(sending);
    } catch (const HttpTransportError& error) {
        throw VelumiApiException(ExceptionType::internetFailure, error.message(), std::nullopt,
                                 error.proxyFault());
    }
}

QCoro::Task<HttpResponse> Api::sendTokenRequest(FormFields fields) {
    const QUrl url = serviceUrl(m_authUri, QStringLiteral("/oauth/token"));
    const HttpHeaders headers{{QByteArrayLiteral("content-type"),
                               QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8")}};
    // The form holds the code and verifier, a refresh token or a certificate: overwritten once sent.
    QByteArray form = formEncode(fields);
    const WipeOnExit wipeForm(form);
    auto sending = m_httpClient->send("POST", url, headers, form);
    co_return co_await std::move(sending);
}

QCoro::Task<bool> Api::_doTokenRefresh() {
    if (!m_refreshToken) {
        co_return false;
    }
    const quint64 generation = SecretStore::writeGeneration();
    QString refreshToken = m_refreshToken->toText();
    const WipeOnExit wipeRefreshToken(refreshToken);
    FormFields fields{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                      {QStringLiteral("refresh_token"), refreshToken},
                      {QStringLiteral("client_id"), m_clientId}};
    HttpResponse response = co_await sendTokenRequest(std::move(fields));
    const WipeOnExit wipeAnswer(response.body);
    if (response.statusCode != 200) {
        printLine(QStringLiteral("Error during refresh token request: ") + response.body);
        co_return false;
    }
    const auto json = jsonfields::parseSecretText(response.body, tokenAnswer);
    // A new refresh token in the answer is not taken: the one presented stays in use.
    SecretBuffer accessToken = jsonfields::requireSecret(*json, "access_token", tokenAnswer);
    SecretBuffer idToken = jsonfields::requireSecret(*json, "id_token", tokenAnswer);
    SecretStore::requireWriteGeneration(generation);
    m_accessToken = accessToken;
    m_idToken = idToken;
    co_await SecretStore::write(SecretStoreKeys::accessToken, accessToken, generation);
    co_await SecretStore::write(SecretStoreKeys::idToken, idToken, generation);
    co_return true;
}

QCoro::Task<bool> Api::_doCertificateAuthentication(QString certificate, QString privateKeyPem) {
    const quint64 generation = SecretStore::writeGeneration();
    const FormFields fields{{QStringLiteral("grant_type"), QStringLiteral("client_certificate")},
                            {QStringLiteral("client_id"), m_clientId},
                            {QStringLiteral("client_certificate"), certificate},
                            {QStringLiteral("scope"), m_scope}};
    HttpResponse response = co_await sendTokenRequest(fields);
    const WipeOnExit wipeAnswer(response.body);
    if (response.statusCode != 200) {
        printLine(QStringLiteral("ErrorCode: %1").arg(response.statusCode));
        printLine(QStringLiteral("Error during certificate authentication: ") + response.body);
        co_return false;
    }
    const auto json = jsonfields::parseSecretText(response.body, certificateAnswer);
    const crypto_module::Functions& crypto = OpenSslModule::functions();
    QByteArray aesKey = crypto.rsaPkcs1Decrypt(
        privateKeyPem, jsonfields::requireBase64(*json, "encryption_key", certificateAnswer));
    const WipeOnExit wipeKey(aesKey);
    const auto decrypt = [&](const char* member) {
        QString token =
            crypto.decryptToken(aesKey, jsonfields::requireBase64(*json, member, certificateAnswer));
        const WipeOnExit wipe(token);
        return SecretBuffer::fromText(token);
    };
    // All three first: a token that does not decrypt leaves the stored ones as they were.
    SecretBuffer accessToken = decrypt("access_token");
    SecretBuffer refreshToken = decrypt("refresh_token");
    SecretBuffer idToken = decrypt("id_token");
    auto storing =
        storeTokens(std::move(accessToken), std::move(refreshToken), std::move(idToken), generation);
    co_await std::move(storing);
    co_return true;
}

std::optional<QString> Api::getPairwiseID() const {
    QString idToken = m_idToken ? m_idToken->toText() : QString();
    const WipeOnExit wipe(idToken);
    return pairwiseIdOf(idToken);
}

Api::Pkcs12Pem Api::getPEMFromVelumiPkcs12(const QByteArray& bundle, const QString& password) {
    Pkcs12Contents contents = OpenSslModule::functions().readPkcs12(bundle, password);
    if (!contents.privateKey) {
        throw CryptoError(QStringLiteral("The PKCS#12 bundle holds no private key"));
    }
    if (!contents.certificate) {
        throw CryptoError(QStringLiteral("The PKCS#12 bundle holds no certificate for its private key"));
    }
    return {*std::move(contents.privateKey), *std::move(contents.certificate)};
}

QString Api::getCertificateFromVelumiPkcs12(const QByteArray& bundle, const QString& password) {
    Pkcs12Contents contents = OpenSslModule::functions().readPkcs12Certificates(bundle, password);
    if (!contents.certificate) {
        throw CryptoError(QStringLiteral("The PKCS#12 bundle holds no certificate for its private key"));
    }
    return *std::move(contents.certificate);
}

QCoro::Task<std::optional<PFXProfile>> Api::getLocalUserPFXProfile() {
    auto stored = co_await SecretStore::read(SecretStoreKeys::userProfile);
    if (!stored) {
        co_return std::nullopt;
    }
    const WipeOnExit wipe(*stored);
    const auto json = jsonfields::parseSecretText(*stored, QStringLiteral("The stored device profile"));
    co_return PFXProfile::fromJson(*json);
}

QCoro::Task<std::optional<PEMProfile>> Api::getLocalUserPEMProfile() {
    const auto profile = co_await getLocalUserPFXProfile();
    if (!profile) {
        co_return std::nullopt;
    }
    co_return PEMProfile::fromPFXProfile(*profile);
}

void Api::resetSession() {
    // First the state, then the aborts: the callers of the aborted requests resume inside abortAll().
    SecretStore::startWriteGeneration();
    // Overwritten, not only dropped (SecretBuffer): the refresh token stays valid at the service (it
    // offers no revocation), and neither belongs in a later memory or core dump.
    m_accessToken.reset();
    m_refreshToken.reset();
    m_idToken.reset();
    ProxiedHttpOverrides::uninstall();
    m_httpClient->abortAll();
}

void Api::setHttpProxyOverride(std::optional<ProxyConfig> config) {
    std::optional<SecretBuffer> json;
    if (config) {
        json = config->toSecretJson();
    }
    storeProxyConfigInBackground(std::move(json));
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(std::move(config)));
}

QCoro::Task<std::optional<ProxyConfig>> Api::getHttpProxyConfig() {
    auto stored = co_await SecretStore::read(SecretStoreKeys::proxyConfig);
    if (!stored) {
        co_return std::nullopt;
    }
    const WipeOnExit wipe(*stored);
    const auto json = jsonfields::parseSecretText(*stored, QStringLiteral("The stored proxy configuration"));
    co_return ProxyConfig::fromJson(*json);
}
