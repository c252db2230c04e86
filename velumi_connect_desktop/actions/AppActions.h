#pragma once

#include "platform/Preferences.h"
#include "velumi_connect_desktop/actions/ConnectionCheckAction.h"
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"
#include "velumi_connect_desktop/actions/ProxySettingsActions.h"
#include "velumi_connect_desktop/actions/ResetAction.h"
#include "velumi_connect_desktop/actions/ShowInFolder.h"
#include "velumi_wifi/EduroamIdentities.h"

class Api;

// The actions layer between the screens and everything below them (the service client, the keyring,
// the preferences, the HTTP route, the Wi-Fi installer). Created once at start-up and handed to the
// App, which hands each part to the state objects that need it; nothing reaches it through a global.
struct AppActions {
    AppActions(Api& api, Preferences preferences)
        : deviceProfiles(api, eduroamConnections)
        , proxySettings(api, std::move(preferences))
        , reset(api)
        , connectionCheck(api) {}

    // What NetworkManager holds, for the card's "set up on this computer".
    const EduroamIdentities eduroamConnections;
    DeviceProfileActions deviceProfiles;
    ProxySettingsActions proxySettings;
    ResetAction reset;
    ShowInFolder showInFolder;
    ConnectionCheckAction connectionCheck;
};
