#pragma once

#include "velumi_wifi/MethodCall.h"
#include "velumi_wifi/WifiCredentials.h"
#include "velumi_wifi/WifiFileStore.h"
#include "velumi_wifi/WifiModule.h"

#include <QCoroTask>
#include <QVariant>
#include <chrono>

// The native Wi-Fi installer for Linux: creates and removes the eduroam connection in NetworkManager
// (through libnm, asynchronously on the Qt/GLib event loop). It serves the Wi-Fi installer channel from
// the NetworkManager module (see WifiModule.h).
//
// Every step that waits for NetworkManager has a time limit, so an unresponsive NetworkManager makes a
// call fail instead of hanging. Without NetworkManager on the system bus, every call fails at once
// with a PlatformException whose message says "NetworkManager is not running".
class NetworkManagerInstaller {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(10);

    // `log` records what the installer did; in the NetworkManager module it is the application's logger.
    explicit NetworkManagerInstaller(WifiFileStore files = WifiFileStore(WifiFileStore::defaultDirectory()),
                                     std::chrono::milliseconds timeLimit = defaultTimeLimit,
                                     wifi_module::Log log = &wifi_module::logWithMyLogger);

    // Serves one call of the channel: "install" (answers true) and "removeWifi" (answers nothing). The
    // application reaches it through the NetworkManager module (NetworkManagerModule::registerOnChannel).
    static QCoro::Task<QVariant> handleMethodCall(MethodCall call, wifi_module::Log log);

    // Creates the saved eduroam connection for the current user and answers true once NetworkManager has
    // saved it. Certificates and key go into files of this installer's folder, the key encrypted under
    // a new random password that NetworkManager keeps. Any other eduroam connection is removed once the
    // new one is saved, so exactly one remains. The CA file starts with the bundle's self-signed root
    // (wifi::caFileFor), so that every NetworkManager release reads it alike.
    // Refuses, with a PlatformException and nothing installed, what would give a connection that
    // fails: a NetworkManager older than 1.24 ("NM_TOO_OLD", no domain-match), a CA bundle without a
    // self-signed root ("CA_WITHOUT_ROOT") or one over 64 KiB ("CA_TOO_LARGE").
    QCoro::Task<bool> install(WifiCredentials credentials) const;

    // Removes every saved connection whose SSID is "eduroam", with the files of the installer's own;
    // succeeds when there is none.
    QCoro::Task<> removeWifi() const;

private:
    struct Client;
    QCoro::Task<Client> connect() const;
    QCoro::Task<int> removeEduroamConnections(const Client& client, QString keepUuid) const;

    WifiFileStore m_files;
    std::chrono::milliseconds m_timeLimit;
    wifi_module::Log m_log;
};
