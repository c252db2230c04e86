#pragma once

#include "platform/Preferences.h"
#include "velumi_api_package/ProxyConfig.h"

#include <QCoroTask>
#include <optional>

class Api;

// The HTTP proxy settings: the only writer of the preference "useProxy", the keyring's "proxy-config"
// and the process-wide route of the HTTP requests. None of its operations throws; failures are logged
// at ERROR with their stack trace.
class ProxySettingsActions {
public:
    ProxySettingsActions(Api& api, Preferences preferences);

    // The switch as stored ("useProxy"; off when never set).
    bool isProxyOn() const;
    // The stored configuration; nothing when none is stored or it cannot be read (logged as "Error
    // loading proxy config").
    QCoro::Task<std::optional<ProxyConfig>> load();
    // Stores the switch and installs the route: direct when off; when on, the stored configuration
    // (the route stays as it is when none is stored). A later flip decides over an earlier one whose
    // keyring read is still running.
    QCoro::Task<> switchProxy(bool on);
    // Stores the configuration under "proxy-config" and waits for the keyring; then, unless the switch
    // was flipped meanwhile, installs it as the route. False when the keyring refused (logged as "Error
    // saving proxy config").
    QCoro::Task<bool> save(ProxyConfig config);
    // The start-up restore: the stored configuration as the route when the switch is on; never throws.
    QCoro::Task<> restoreAtStartup();

private:
    Api& m_api;
    Preferences m_preferences;
    // Counts the switch's flips.
    quint64 m_switchGeneration = 0;
};
