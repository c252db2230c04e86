#pragma once

#include <QCoroTask>
#include <QStringList>
#include <chrono>

namespace wifi {

// NetworkManager's side of EduroamIdentities::read (in the NetworkManager module): the 802.1X identity of
// every connection with the SSID "eduroam". Fails with a PlatformException when NetworkManager is not
// running or does not answer within the time limit.
QCoro::Task<QStringList> queryEduroamIdentities(std::chrono::milliseconds timeLimit);

} // namespace wifi
