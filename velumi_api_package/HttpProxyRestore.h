#pragma once

#include "platform/Preferences.h"

#include <QCoroTask>

class Api;

// When the stored proxy settings are put back, which decides what happens without a stored proxy and
// after a failure to read it.
enum class HttpProxyRestore {
    // Start-up step of the application shell, awaited before the root view is created: without a
    // proxy (switch off or nothing stored) nothing is installed, and a stored record that cannot be
    // read or decoded is logged as "Error while loading proxy config" and start-up goes on without a
    // proxy. Never throws.
    AtStartup,
    // The proxy step of Api's init: without a proxy a direct route is installed, and a keyring or
    // decoding failure propagates.
    ForInit,
};

// Installs the stored proxy configuration as the process-wide HTTP client factory when the preference
// "useProxy" is on and a configuration is stored. The stored record is left as it is.
// The record is read through `api`, which must outlive the task.
QCoro::Task<> restoreHttpProxy(Api& api, HttpProxyRestore when, Preferences preferences = Preferences());
