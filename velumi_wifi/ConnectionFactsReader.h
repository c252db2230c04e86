#pragma once

#include "velumi_wifi/ConnectionFacts.h"

#include <QCoroTask>
#include <chrono>

// Reads what the connection check needs to know of NetworkManager and its eduroam connections, through
// the NetworkManager module (see wifi::NetworkManagerFacts): never a secret.
class ConnectionFactsReader {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(10);

    explicit ConnectionFactsReader(std::chrono::milliseconds timeLimit = defaultTimeLimit);
    virtual ~ConnectionFactsReader() = default;

    // Fails with a PlatformException ("NetworkManager is not running", or not responding within the time
    // limit; "NM_MODULE_MISSING" when the module cannot be loaded).
    virtual QCoro::Task<wifi::NetworkManagerFacts> read() const;

private:
    std::chrono::milliseconds m_timeLimit;
};
