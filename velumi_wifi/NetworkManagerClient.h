#pragma once

#include "platform/handles/GLibPtr.h"

#include <NetworkManager.h>
#include <QCoroTask>
#include <chrono>

namespace wifi {

// A libnm client that has read NetworkManager's state. Fails with a PlatformException: code
// "NM_NOT_RESPONDING" when NetworkManager does not answer within the time limit, "NM_NOT_RUNNING"
// ("NetworkManager is not running ...") when the system bus cannot be reached or NetworkManager is not
// on it.
QCoro::Task<GObjectPtr<NMClient>> connectToNetworkManager(std::chrono::milliseconds timeLimit);

} // namespace wifi
