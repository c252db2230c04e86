#pragma once

#include "velumi_wifi/WifiModule.h"

#include <QCoroTask>

// The application's side of the NetworkManager module (velumi-wifi-nm.so, see WifiModule.h): loads it
// with the first call that needs it and serves the Wi-Fi installer channel through it.
class NetworkManagerModule {
public:
    // The module's functions, loaded on the first call: the module's library (with libnm and GIO behind
    // it) is mapped and linked on a pool thread, so that the caller's thread does not wait for the
    // dynamic linker; the module's entry point then runs on the caller's thread. Throws a
    // PlatformException (code "NM_MODULE_MISSING") naming the places searched when no module can be
    // loaded; the next call tries again.
    static QCoro::Task<const wifi_module::Functions*> load();

    // Registers the module's installer as the handler of the Wi-Fi installer channel, without loading
    // the module yet. Call once at start-up.
    static void registerOnChannel();
};
