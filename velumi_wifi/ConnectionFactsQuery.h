#pragma once

#include "velumi_wifi/ConnectionFacts.h"
#include "velumi_wifi/WifiFileStore.h"

#include <QCoroTask>
#include <chrono>

namespace wifi {

// NetworkManager's side of the connection check (in the NetworkManager module): the version, every
// connection with the SSID "eduroam" with its settings, files, certificate and key, and the Wi-Fi
// devices. The key password comes from GetSecrets, opens the key here and is wiped; it is never part
// of the facts. `files`: the installer's folder, to tell its files from others. Fails with a
// PlatformException when NetworkManager is not running or does not answer within the time limit.
QCoro::Task<NetworkManagerFacts> queryConnectionFacts(WifiFileStore files,
                                                      std::chrono::milliseconds timeLimit);

} // namespace wifi
