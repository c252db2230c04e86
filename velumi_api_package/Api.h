#pragma once

#include "velumi_api_package/PEMProfile.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/ProxyConfig.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class HttpClient;

// The client of the velumi provisioning service: one object per process, created on first use by
// Api::instance() (creating it does no I/O) and kept until the application object is destroyed.
class Api {
public:
    static Api& instance();
    // Tests only: drops the process-wide object, so that the next instance() creates a fresh one.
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
    const std::optional<QString>& accessToken() const { return m_accessToken; }
    const std::optional<QString>& refreshToken() const { return m_refreshToken; }
    const std::optional<QString>& idToken() const { return m_idToken; }
    bool initialized() const { return m_initialized; }

    // The long-lived HTTP client of the requests to the service.
    HttpClient& httpClient() { return *m_httpClient; }

    // The private key PEM and the client certificate PEM of a PKCS#12 bundle of the service.
    struct Pkcs12Pem {
        QString privateKey; // unencrypted PKCS#8 "PRIVATE KEY"
        QString clientCert; // "CERTIFICATE" of that key
    };
    // Opens the bundle with its password (an empty password also opens a bundle without one; old
    // algorithms such as RC2-40 and 3DES open too). The key and its certificate are identified as
    // such. Throws CryptoError when the bundle does not open or lacks either.
    static Pkcs12Pem getPEMFromVelumiPkcs12(const QByteArray& bundle, const QString& password);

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

private:
    Api();

    QUrl m_apiUri;
    QUrl m_authUri;
    QString m_clientId;
    std::unique_ptr<HttpClient> m_httpClient;
    QString m_scope;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_idToken;
    bool m_initialized = false;
};
