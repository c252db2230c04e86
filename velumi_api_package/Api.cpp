#include "velumi_api_package/Api.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/LogLevel.h"
#include "my_logger/models/MyLogger.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/HttpClient.h"
#include "velumi_api_package/src/JsonFields.h"
#include "velumi_api_package/src/Pkcs12Reader.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<Api>& processApi() {
    static std::unique_ptr<Api> api;
    return api;
}

// A keyring write or removal that nobody waits for: its failure is logged.
QCoro::Task<> storeProxyConfigInBackground(std::optional<QString> json) {
    try {
        if (json) {
            co_await SecretStore::write(SecretStoreKeys::proxyConfig, *json);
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
    processApi().reset();
}

Api::Api()
    : m_httpClient(std::make_unique<HttpClient>()) {}

Api::~Api() = default;

Api::Pkcs12Pem Api::getPEMFromVelumiPkcs12(const QByteArray& bundle, const QString& password) {
    Pkcs12Contents contents = readPkcs12(bundle, password);
    if (!contents.privateKey) {
        throw CryptoError(QStringLiteral("The PKCS#12 bundle holds no private key"));
    }
    if (!contents.certificate) {
        throw CryptoError(QStringLiteral("The PKCS#12 bundle holds no certificate for its private key"));
    }
    return {*std::move(contents.privateKey), *std::move(contents.certificate)};
}

QCoro::Task<std::optional<PFXProfile>> Api::getLocalUserPFXProfile() {
    const auto stored = co_await SecretStore::read(SecretStoreKeys::userProfile);
    if (!stored) {
        co_return std::nullopt;
    }
    const auto json = jsonfields::parseObject(stored->toUtf8(), QStringLiteral("The stored device profile"));
    co_return PFXProfile::fromJson(json);
}

QCoro::Task<std::optional<PEMProfile>> Api::getLocalUserPEMProfile() {
    const auto profile = co_await getLocalUserPFXProfile();
    if (!profile) {
        co_return std::nullopt;
    }
    co_return PEMProfile::fromPFXProfile(*profile);
}

void Api::setHttpProxyOverride(std::optional<ProxyConfig> config) {
    std::optional<QString> json;
    if (config) {
        json = QString::fromStdString(config->toJson().dump());
    }
    storeProxyConfigInBackground(std::move(json));
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(std::move(config)));
}

QCoro::Task<std::optional<ProxyConfig>> Api::getHttpProxyConfig() {
    const auto stored = co_await SecretStore::read(SecretStoreKeys::proxyConfig);
    if (!stored) {
        co_return std::nullopt;
    }
    const auto json =
        jsonfields::parseObject(stored->toUtf8(), QStringLiteral("The stored proxy configuration"));
    co_return ProxyConfig::fromJson(json);
}
