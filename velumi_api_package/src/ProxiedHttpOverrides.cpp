#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include "platform/SecretMemory.h"

namespace {

std::optional<ProxiedHttpOverrides>& installed() {
    static std::optional<ProxiedHttpOverrides> factory;
    return factory;
}

} // namespace

ProxiedHttpOverrides::ProxiedHttpOverrides(std::optional<ProxyConfig> config)
    : m_config(std::move(config))
    , m_proxy(QNetworkProxy::NoProxy) {
    if (!m_config) {
        return;
    }
    // An IPv6 address is kept as written in a URL, "[::1]"; the socket takes it without brackets.
    QString host = m_config->address;
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    m_proxy = QNetworkProxy(QNetworkProxy::HttpProxy, host, m_config->port.toUShort(),
                            m_config->username.value_or(QString()),
                            m_config->password ? m_config->password->toText() : QString());
}

void ProxiedHttpOverrides::wipePassword() {
    QString password = m_proxy.password(); // shares the route's characters
    wipeSecret(password);
}

void ProxiedHttpOverrides::install(ProxiedHttpOverrides overrides) {
    // The route replaced keeps its password: requests still under way on it may need it to answer
    // the proxy's challenge.
    installed() = std::move(overrides);
}

const ProxiedHttpOverrides* ProxiedHttpOverrides::current() {
    // The pointer aims into the slot, so uninstall() makes it invalid and a later install()
    // changes the object behind it.
    return installed() ? &*installed() : nullptr;
}

QNetworkProxy ProxiedHttpOverrides::currentRoute(const QUrl& url) {
    if (installed()) {
        return installed()->proxy();
    }
    // Qt's own default is no proxy at all; the system's settings come from the environment.
    const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    return system.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : system.first();
}

void ProxiedHttpOverrides::uninstall() {
    if (installed()) {
        installed()->wipePassword();
    }
    installed().reset();
}

void ProxiedHttpOverrides::resetForTesting() {
    installed().reset();
}
