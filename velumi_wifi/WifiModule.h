#pragma once

#include "my_logger/core/CallerLocation.h"
#include "my_logger/models/LogLevel.h"
#include "velumi_wifi/ConnectionFacts.h"
#include "velumi_wifi/EduroamConnectionFacts.h"
#include "velumi_wifi/MethodCall.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>

// The interface between the application and its NetworkManager module (velumi-wifi-nm.so): the
// installer and the reading of eduroam identities, with libnm and what it loads (GIO, GnuTLS, p11-kit,
// udev). The application loads the module the first time it needs it (NetworkManagerModule), so that
// a start that never touches the Wi-Fi does not pay for these libraries.
//
// Both sides are built from this tree with the same compiler, so C++ types cross the boundary. The
// module has no logger of its own: it logs through the function the application hands it. It stays
// loaded until the process ends (its coroutines run on the application's event loop).
namespace wifi_module {

// Logs a record for the module's code; `caller` names the module's function.
using Log = void (*)(LogLevel level, const QString& message, const CallerLocation& caller);

struct Host {
    Log log;
};

struct Functions {
    // Serves one call of the Wi-Fi installer channel (see NetworkManagerInstaller::handleMethodCall).
    QCoro::Task<QVariant> (*handleMethodCall)(MethodCall call);
    // NetworkManager's eduroam connections (see EduroamIdentities::readConnections).
    QCoro::Task<QList<EduroamConnectionFacts>> (*readEduroamConnections)(std::chrono::milliseconds timeLimit);
    // What the connection check needs to know of NetworkManager (see ConnectionFactsReader::read).
    QCoro::Task<wifi::NetworkManagerFacts> (*readConnectionFacts)(std::chrono::milliseconds timeLimit);
};

// The module's one exported function, by this name: called once, right after loading, with the
// application's side; gives the module's functions.
using EntryPoint = const Functions* (*)(const Host* host);
inline constexpr const char* entryPointName = "velumi_wifi_module_functions";

// Codes of the installer's PlatformExceptions for what cannot work on this computer, which the
// application tells the user apart from other failures.
inline const QString networkManagerTooOld = QStringLiteral("NM_TOO_OLD"); // no domain-match (before 1.24)
inline const QString caWithoutRoot = QStringLiteral("CA_WITHOUT_ROOT");   // the RADIUS CA bundle has no root
inline const QString caTooLarge = QStringLiteral("CA_TOO_LARGE");         // the CA file would exceed 64 KiB

// Logs through the application's MyLogger (the application's Host::log).
void logWithMyLogger(LogLevel level, const QString& message, const CallerLocation& caller);

} // namespace wifi_module
