#pragma once

#include "velumi_wifi/EduroamConnectionFacts.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>

namespace wifi {

// NetworkManager's side of EduroamIdentities::readConnections (in the NetworkManager module): for every
// connection with the SSID "eduroam" its 802.1X identity, the serial number of its client certificate
// file and whether its certificate and key files exist (the files are read on a pool thread). Fails
// with a PlatformException when NetworkManager is not running or does not answer within the time limit.
QCoro::Task<QList<EduroamConnectionFacts>> queryEduroamConnections(std::chrono::milliseconds timeLimit);

} // namespace wifi
