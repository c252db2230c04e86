#pragma once

#include "velumi_api_package/src/CryptoModule.h"

// The application's side of the OpenSSL module (velumi-crypto.so, see CryptoModule.h).
class OpenSslModule {
public:
    // The module's functions, loaded on the first call. Throws a PlatformException (code
    // "CRYPTO_MODULE_MISSING") naming the places searched when no module can be loaded; the next call
    // tries again.
    static const crypto_module::Functions& functions();
};
