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
    // Save of the settings page: the switch and, when given, the configuration together. With a
    // configuration it is stored under "proxy-config" first (waiting for the keyring); then the switch
    // is stored and the route installed: the configuration given (or, without one, the stored one) when
    // on, direct when off. A later save decides over an earlier one still waiting for the keyring. False
    // when the keyring refused (logged as "Error saving proxy config"); the switch and the route then
    // stay as they were.
    QCoro::Task<bool> save(bool on, std::optional<ProxyConfig> config);
    // The start-up restore: the stored configuration as the route when the switch is on; never throws.
    QCoro::Task<> restoreAtStartup();

private:
    Api& m_api;
    Preferences m_preferences;
    // Counts the saves.
    quint64 m_saveGeneration = 0;
};
