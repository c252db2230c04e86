#pragma once

#include "platform/Preferences.h"

#include <QCoroTask>

// Start-up step of the application shell, awaited before the root view is created: when the
// preference "useProxy" is on and a proxy configuration is stored, installs it as the process-wide
// HTTP client factory; otherwise installs nothing. A stored record that cannot be read or decoded is
// logged as "Error while loading proxy config" and start-up goes on without a proxy. Never throws.
QCoro::Task<> restoreHttpProxyAtStartup(Preferences preferences = Preferences());

// The proxy step of Api's init: installs the stored configuration when "useProxy" is on, and a direct
// route otherwise (also when nothing is stored). The stored record is left as it is. A keyring or
// decoding failure propagates.
QCoro::Task<> installHttpProxyForInit(Preferences preferences = Preferences());
