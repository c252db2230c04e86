// The entry point of the OpenSSL module (velumi-crypto.so), the only symbol it exports.

#include "velumi_api_package/src/CryptoModule.h"
#include "velumi_api_package/src/TokenCrypto.h"

namespace {

constexpr crypto_module::Functions functions{&secureRandomString, &rsaPkcs1Decrypt, &aesCbcDecrypt,
                                             &decryptToken,       &readPkcs12,      &readPkcs12Certificates,
                                             &equalInConstantTime};

} // namespace

extern "C" Q_DECL_EXPORT const crypto_module::Functions* velumi_crypto_module_functions() {
    return &functions;
}
