/*
 * Reads, stores and applies the HTTP proxy settings. A save runs in a fixed order: the
 * configuration goes to the keyring, then the switch to the preferences, then the route is
 * installed for the process. Since a save can wait for the keyring, a counter lets it notice that
 * a newer one has begun. Keyring failures in load and save are caught and logged there, and
 * callers see only an empty or false result.
 */
#include "velumi_connect_desktop/actions/ProxySettingsActions.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/HttpProxyRestore.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

// The Api is held by reference, so it must outlive this object and the coroutines still waiting on
// it.
ProxySettingsActions::ProxySettingsActions(Api& api, Preferences preferences)
    : m_api(api)
    , m_preferences(std::move(preferences)) {}

bool ProxySettingsActions::isProxyOn() const {
    return m_preferences.getBool(Preferences::useProxy).value_or(false);
}

QCoro::Task<std::optional<ProxyConfig>> ProxySettingsActions::load() {
    std::exception_ptr failure;
    try {
        auto reading = m_api.getHttpProxyConfig();
        co_return co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    MyLogger::log(failure, QStringLiteral("Error loading proxy config"), LogLevel::ERROR,
                  StackTrace::current());
    co_return std::nullopt;
}

QCoro::Task<bool> ProxySettingsActions::save(bool on, std::optional<ProxyConfig> config) {
    // Takes this save's number before the first wait. If save A gets 1 and waits, and save B then
    // gets 2, A finds 2 on waking and leaves the switch and the route to B. The counter is a plain
    // integer, so saves have to start and resume on one thread.
    const quint64 generation = ++m_saveGeneration;
    if (config) {
        std::exception_ptr failure;
        try {
            // Of the keyring's current write generation: a reset meanwhile keeps it out of the keyring.
            auto writing = SecretStore::write(SecretStoreKeys::proxyConfig, config->toSecretJson(),
                                              SecretStore::writeGeneration());
            co_await std::move(writing);
        } catch (...) {
            failure = std::current_exception();
        }
        // Returns before the switch and the route are touched, so a refused write does not turn on
        // a proxy whose configuration was not stored.
        if (failure) {
            MyLogger::log(failure, QStringLiteral("Error saving proxy config"), LogLevel::ERROR,
                          StackTrace::current());
            co_return false;
        }
    } else if (on) {
        // Only turning the proxy on without a configuration needs the stored one; turning it off
        // needs no keyring read. A failed read has already been logged by load() and leaves
        // `config` empty.
        auto reading = load();
        config = co_await std::move(reading);
    }
    // Checked after both possible waits and before the first change to shared settings; there is
    // no wait between here and the end, so no other save on this thread can slip in.
    if (m_saveGeneration != generation) {
        // A later save has its say.
        co_return true;
    }
    m_preferences.saveBool(Preferences::useProxy, on);
    if (!on) {
        ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    } else if (config) {
        ProxiedHttpOverrides::install(ProxiedHttpOverrides(std::move(config)));
    }
    co_return true;
}

QCoro::Task<> ProxySettingsActions::restoreAtStartup() {
    auto restore = restoreHttpProxy(m_api, HttpProxyRestore::AtStartup, m_preferences);
    co_await std::move(restore);
}
