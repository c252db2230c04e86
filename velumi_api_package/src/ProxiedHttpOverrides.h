#pragma once

#include "velumi_api_package/ProxyConfig.h"

#include <QNetworkProxy>
#include <QUrl>
#include <optional>

// The process-wide HTTP client factory: the route that the program's HTTP requests take. Installing an
// instance replaces the one installed before, and every request sent afterwards (the long-lived
// client of Api included) takes the route of the factory installed last:
//  - no configuration: direct, whatever proxy the environment names;
//  - a configuration: through the HTTP proxy at address:port, with user name and password when given.
// Before any factory is installed, requests use the proxy settings of the process environment
// ("http_proxy", "https_proxy", "no_proxy" and their upper-case forms).
class ProxiedHttpOverrides {
public:
    explicit ProxiedHttpOverrides(std::optional<ProxyConfig> config = std::nullopt);

    const std::optional<ProxyConfig>& config() const { return m_config; }
    // The route of the requests made while this factory is installed. Its password is made once: Qt's
    // copies of the route share its characters, which uninstall() (a reset) overwrites.
    QNetworkProxy proxy() const { return m_proxy; }

    // Makes `overrides` the process-wide factory.
    static void install(ProxiedHttpOverrides overrides);
    // The factory installed last, or nullptr when none has been installed.
    static const ProxiedHttpOverrides* current();
    // The route for a request to the URL sent now: the current factory's, or the environment's.
    static QNetworkProxy currentRoute(const QUrl& url);

    // No factory installed: requests take the environment's route again.
    static void uninstall();
    // Tests only: back to the state of a fresh process, with no factory installed.
    static void resetForTesting();

private:
    // Overwrites the route's password where it and its copies hold it.
    void wipePassword();

    std::optional<ProxyConfig> m_config;
    QNetworkProxy m_proxy;
};
