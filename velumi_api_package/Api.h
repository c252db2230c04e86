#pragma once

#include "platform/SecretMemory.h"
#include "velumi_api_package/PEMProfile.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/ProxyConfig.h"
#include "velumi_api_package/src/FormEncoding.h"
#include "velumi_api_package/src/HttpClient.h"
#include "velumi_api_package/src/HttpResponse.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class SignInWindow;

// The client of the velumi provisioning service. Start-up makes the one object of the program with
// Api::instance() (creating it does no I/O; it is kept until the application object is destroyed) and
// hands it by reference to what uses it: the actions, the commands, the records' service operations.
// Nothing else calls instance().
class Api {
public:
    // A client of its own, for a test that does not share the program's.
    Api();
    // Start-up only: the program's client.
    static Api& instance();
    // Tests only: puts the program's client back into the state of a new one (no addresses, no tokens,
    // a new HTTP client), keeping its address, so that the references handed out stay valid.
    static void resetForTesting();

    ~Api();
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    // "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", for random texts.
    static inline const QString randomAlphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // The scheme of the OAuth redirect URI "velumi://callback".
    static inline const QString callbackScheme = QStringLiteral("velumi");

    // Base addresses of the API and sign-in servers; only their authority is used. Empty before init.
    const QUrl& apiUri() const { return m_apiUri; }
    const QUrl& authUri() const { return m_authUri; }
    const QString& clientId() const { return m_clientId; }
    const QString& scope() const { return m_scope; }
    // Copies of the tokens held (in SecretBuffers), for tests and checks: the caller wipes them.
    std::optional<QString> accessToken() const { return textOf(m_accessToken); }
    std::optional<QString> refreshToken() const { return textOf(m_refreshToken); }
    std::optional<QString> idToken() const { return textOf(m_idToken); }
    bool initialized() const { return m_initialized; }

    // The long-lived HTTP client of the requests to the service (token requests included): it takes
    // the route of the HTTP client factory installed last at every request.
    HttpClient& httpClient() { return *m_httpClient; }

    // "openid offline_access profile.create profile.delete profile.read profile.modify realm.read".
    static inline const QString defaultScope = QStringLiteral(
        "openid offline_access profile.create profile.delete profile.read profile.modify realm.read");

    // Restores the signed-in state, once per process: stores the base addresses, sets clientId and
    // scope, installs the proxy route (the stored proxy when the preference "useProxy" is on, direct
    // otherwise), takes the stored tokens, renews them with the refresh token or signs in with the
    // stored device certificate when needed, and migrates a legacy "cert" record into "user-profile".
    // True when the client holds a usable access token afterwards, false when the user has to sign in
    // on the web. A second call fails with PlainException "API is already initialized"; every other
    // failure of its steps (a stored token that is no JWT: FormatError "Invalid token"; transport
    // failures: HttpTransportError; keyring errors) passes on.
    QCoro::Task<bool> init(QUrl apiUri, QUrl authUri);

    // The web sign-in: opens `window` (the embedded web view or the user's browser) on the authorize URL
    // (PKCE, method S256), checks the callback, exchanges the code for the three tokens and stores them.
    // Fails with PlainException
    // ("Error during authentication: ...", "Invalid state parameter", "No code parameter in response",
    // "Error during token request: " + the answer's body), with the window's own PlatformException
    // (code "CANCELED" when the user closed it) or StateError (no browser component), with
    // HttpTransportError, or with FormatError for an answer without the tokens. The window must outlive
    // the sign-in.
    QCoro::Task<> authenticateUser(SignInWindow& window);

    // A valid access token: the current one, else one renewed with the refresh token, else one from
    // the certificate sign-in with the stored device profile. Throws VelumiApiException
    // authenticationFailure when none of these works; transport failures pass on as HttpTransportError.
    QCoro::Task<SecretBuffer> getAccessToken();

    // The authorised requests to the service: "authorization: Bearer <token>" from getAccessToken(),
    // then, for post and put, the caller's header fields, with "charset=utf-8" set on the caller's
    // content type ("text/plain; charset=utf-8" when it gives none) and the body sent as UTF-8. They
    // complete with the answer whatever its status. A transport failure (of the request or of a token
    // renewal) becomes VelumiApiException internetFailure with the HTTP client's message; everything
    // else, authenticationFailure included, passes on unchanged. (`delete_`: DELETE.)
    QCoro::Task<HttpResponse> get(QUrl uri);
    QCoro::Task<HttpResponse> post(QUrl uri, QString body, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> put(QUrl uri, QString body, HttpHeaders headers = {});
    QCoro::Task<HttpResponse> delete_(QUrl uri);

    // The claim "pairwise_id" of the ID token; nothing when there is no ID token, when it cannot be
    // decoded or when the claim is missing or null. A claim of another type throws FormatError.
    std::optional<QString> getPairwiseID() const;

    // `length` characters of randomAlphabet drawn uniformly from the secure random source.
    static QString _getRandomString(qsizetype length);
    // One token member of the certificate sign-in's answer (initialisation vector + AES-CBC cipher
    // text) decrypted with `key`; throws CryptoError (see aesCbcDecrypt).
    static QByteArray _aesCbcDecrypt(const QByteArray& key, const QByteArray& data);

    // The private key PEM and the client certificate PEM of a PKCS#12 bundle of the service.
    struct Pkcs12Pem {
        QString privateKey; // unencrypted PKCS#8 "PRIVATE KEY"
        QString clientCert; // "CERTIFICATE" of that key
    };
    // Opens the bundle with its password (an empty password also opens a bundle without one; old
    // algorithms such as RC2-40 and 3DES open too). The key and its certificate are identified as
    // such. Throws CryptoError when the bundle does not open or lacks either.
    static Pkcs12Pem getPEMFromVelumiPkcs12(const QByteArray& bundle, const QString& password);
    // The client certificate PEM of such a bundle alone: the key is never written out, so a caller
    // that only looks at the certificate holds no copy of it. Throws as getPEMFromVelumiPkcs12.
    static QString getCertificateFromVelumiPkcs12(const QByteArray& bundle, const QString& password);

    // The device profile stored under "user-profile", or nothing. A stored record that cannot be
    // decoded throws FormatError; the PEM form also throws what PEMProfile::fromPFXProfile throws.
    QCoro::Task<std::optional<PFXProfile>> getLocalUserPFXProfile();
    QCoro::Task<std::optional<PEMProfile>> getLocalUserPEMProfile();

    // Starts storing the configuration under "proxy-config" (or removing "proxy-config" when there is
    // none) without waiting for the keyring, then installs a ProxiedHttpOverrides with it: every
    // request from now on takes that route. A failed keyring write is logged.
    void setHttpProxyOverride(std::optional<ProxyConfig> config);
    // The configuration stored under "proxy-config", or nothing. A stored record that cannot be
    // decoded throws FormatError (which never quotes the record).
    QCoro::Task<std::optional<ProxyConfig>> getHttpProxyConfig();

    // Ends the signed-in session in this process, for a reset: every request in flight is aborted (its
    // caller gets its transport failure), a new keyring write generation starts, so that no write of a
    // request, renewal or sign-in begun before lands after it (SecretStore), the tokens held in memory
    // are dropped and requests take the environment's proxy route again. The keyring's records are
    // the caller's to remove.
    void resetSession();

private:
    // The refresh grant: true when it gave new access and ID tokens (both stored); the refresh token
    // stays. False without a refresh token, and when the service refuses (one line on standard output).
    QCoro::Task<bool> _doTokenRefresh();
    // The certificate grant with the certificate text (the PEM without its marker texts) and the
    // private key PEM: true when the three tokens are decrypted and stored. False when the service
    // refuses (two lines on standard output).
    QCoro::Task<bool> _doCertificateAuthentication(QString certificate, QString privateKeyPem);
    // The certificate sign-in with the legacy "cert" record, and on success the device profile rebuilt
    // from it, written under "user-profile" without waiting.
    QCoro::Task<bool> migrateLegacyCertificate(QString record);
    // Takes the three tokens of a sign-in into memory and stores them in the keyring. When a reset has
    // started a write generation after `generation`, nothing is taken or stored: it throws the keyring's
    // PlatformException resetCode.
    QCoro::Task<> storeTokens(SecretBuffer accessToken, SecretBuffer refreshToken, SecretBuffer idToken,
                              quint64 generation);
    static std::optional<QString> textOf(const std::optional<SecretBuffer>& token) {
        return token ? std::optional<QString>(token->toText()) : std::nullopt;
    }
    QCoro::Task<HttpResponse> sendTokenRequest(FormFields fields);
    QCoro::Task<HttpResponse> sendAuthorised(QByteArray verb, QUrl uri, std::optional<QString> body,
                                             HttpHeaders headers);

    QUrl m_apiUri;
    QUrl m_authUri;
    QString m_clientId;
    std::unique_ptr<HttpClient> m_httpClient;
    QString m_scope;
    std::optional<SecretBuffer> m_accessToken;
    std::optional<SecretBuffer> m_refreshToken;
    std::optional<SecretBuffer> m_idToken;
    bool m_initialized = false;
};
