/*
 * Finds the module through one shared loader object and hands out its function table.
 */
#include "velumi_api_package/src/OpenSslModule.h"

#include "platform/OnDemandModule.h"

const crypto_module::Functions& OpenSslModule::functions() {
    // Built once, on the first call, and kept for the life of the process.
    static const OnDemandModule module(
        QStringLiteral("The OpenSSL module"), QStringLiteral("CRYPTO_MODULE_MISSING"),
        OnDemandModule::searchPaths(VELUMI_CRYPTO_MODULE_FROM_BINDIR, VELUMI_CRYPTO_MODULE_IN_BUILD_TREE));
    return *static_cast<const crypto_module::Functions*>(
        module.functions(crypto_module::entryPointName, [](QFunctionPointer entry) -> const void* {
            // The cast must match the exported function's real signature.
            return reinterpret_cast<crypto_module::EntryPoint>(entry)();
        }));
}
