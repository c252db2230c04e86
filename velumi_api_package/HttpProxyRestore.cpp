/*
 * Reads the stored proxy only when the preference is on, then hands the result to the process-wide
 * overrides; the mode decides whether a failed read is rethrown or just logged.
 */
#include "velumi_api_package/HttpProxyRestore.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/LogLevel.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

QCoro::Task<> restoreHttpProxy(Api& api, HttpProxyRestore when, Preferences preferences) {
    const bool atStartup = when == HttpProxyRestore::AtStartup;
    std::optional<ProxyConfig> config;
    if (preferences.getBool(Preferences::useProxy).value_or(false)) {
        try {
            config = co_await api.getHttpProxyConfig();
        } catch (...) {
            if (!atStartup) {
                throw;
            }
            MyLogger::log(std::current_exception(), QStringLiteral("Error while loading proxy config"),
                          LogLevel::ERROR, StackTrace::current());
            co_return;
        }
    }
    // For ForInit an empty config is installed as well, so that a proxy set earlier does not stay
    // in force after the user switches it off.
    if (config || !atStartup) {
        ProxiedHttpOverrides::install(ProxiedHttpOverrides(std::move(config)));
    }
}
