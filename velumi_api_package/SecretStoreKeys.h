#pragma once

#include <QString>

// The keys under which the service client keeps its secrets in the keyring (SecretStore).
namespace SecretStoreKeys {
inline const QString accessToken = QStringLiteral("access-token");
inline const QString refreshToken = QStringLiteral("refresh-token");
inline const QString idToken = QStringLiteral("id-token");
// JSON of this device's PFXProfile.
inline const QString userProfile = QStringLiteral("user-profile");
// The certificate record of earlier versions; read once for the migration, never written.
inline const QString cert = QStringLiteral("cert");
// JSON of the ProxyConfig.
inline const QString proxyConfig = QStringLiteral("proxy-config");
} // namespace SecretStoreKeys
