#pragma once

#include "platform/Preferences.h"
#include "velumi_connect_desktop/actions/AccountActions.h"
#include "velumi_connect_desktop/actions/ConnectionCheckAction.h"
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"
#include "velumi_connect_desktop/actions/HomeActions.h"
#include "velumi_connect_desktop/actions/LogExportAction.h"
#include "velumi_connect_desktop/actions/ProxySettingsActions.h"
#include "velumi_connect_desktop/actions/ResetAction.h"
#include "velumi_connect_desktop/actions/SignInActions.h"

#include <memory>

class Api;
class EduroamIdentities;
class LogsProvider;

// The actions layer between the screens and everything below them (the service client, the keyring,
// the preferences, the HTTP route, the Wi-Fi installer, the log store). Created once at start-up with
// the program's service client and log store and handed to the App, which hands each part to the
// state objects that need it; nothing reaches it through a global.
struct AppActions {
    AppActions(Api& api, const LogsProvider& logs, Preferences preferences);
    ~AppActions();
    AppActions(const AppActions&) = delete;
    AppActions& operator=(const AppActions&) = delete;

private:
    // What NetworkManager holds, for the card's "set up on this computer" (first, for deviceProfiles).
    const std::unique_ptr<const EduroamIdentities> m_eduroamConnections;

public:
    SignInActions signIn;
    DeviceProfileActions deviceProfiles;
    HomeActions home;
    AccountActions account;
    ProxySettingsActions proxySettings;
    ResetAction reset;
    LogExportAction logExport;
    ConnectionCheckAction connectionCheck;
};
