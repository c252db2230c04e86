#include "velumi_api_package/HttpProxyRestore.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/LogLevel.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

namespace {

bool proxySwitchedOn(const Preferences& preferences) {
    return preferences.getBool(Preferences::useProxy).value_or(false);
}

} // namespace

QCoro::Task<> restoreHttpProxyAtStartup(Preferences preferences) {
    if (!proxySwitchedOn(preferences)) {
        co_return;
    }
    try {
        const auto config = co_await Api::instance().getHttpProxyConfig();
        if (config) {
            ProxiedHttpOverrides::install(ProxiedHttpOverrides(config));
        }
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error while loading proxy config"),
                      LogLevel::ERROR, StackTrace::current());
    }
}

QCoro::Task<> installHttpProxyForInit(Preferences preferences) {
    std::optional<ProxyConfig> config;
    if (proxySwitchedOn(preferences)) {
        config = co_await Api::instance().getHttpProxyConfig();
    }
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(std::move(config)));
}
