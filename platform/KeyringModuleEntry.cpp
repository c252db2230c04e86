// The entry point of the keyring module (velumi-keyring.so), the only symbol it exports.

#include "platform/KeyringModule.h"
#include "platform/SecretServiceKeyring.h"

namespace {

constexpr keyring_module::Functions functions{&SecretServiceKeyring::read, &SecretServiceKeyring::write,
                                              &SecretServiceKeyring::remove,
                                              &SecretServiceKeyring::removeAll};

} // namespace

extern "C" Q_DECL_EXPORT const keyring_module::Functions* velumi_keyring_module_functions() {
    return &functions;
}
