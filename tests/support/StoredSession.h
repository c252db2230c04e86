#pragma once

// A signed-in session in the keyring, as the app leaves it after a sign-in: the three tokens the local
// provisioning service minted. Link the test with velumi_dev_service.

#include "RunTask.h"
#include "dev_service/TokenIssuer.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/SecretStoreKeys.h"

#include <QString>

namespace test {

inline void storeSession(const devservice::TokenTriple& tokens) {
    runTask(SecretStore::write(SecretStoreKeys::accessToken, QString::fromStdString(tokens.accessToken)));
    runTask(SecretStore::write(SecretStoreKeys::refreshToken, QString::fromStdString(tokens.refreshToken)));
    runTask(SecretStore::write(SecretStoreKeys::idToken, QString::fromStdString(tokens.idToken)));
}

} // namespace test
