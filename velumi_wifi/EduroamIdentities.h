#pragma once

#include "velumi_wifi/EduroamConnectionFacts.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>

// Reads which eduroam connections NetworkManager holds, without their secrets: for the status command
// and the device profile card, which tell whether the stored device profile is the one the Wi-Fi uses.
class EduroamIdentities {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::seconds(10);

    explicit EduroamIdentities(std::chrono::milliseconds timeLimit = defaultTimeLimit);

    // The 802.1X identity of every connection with the SSID "eduroam" (empty for one without 802.1X).
    // Fails with a PlatformException ("NetworkManager is not running", or not responding within the time
    // limit) when NetworkManager cannot be asked.
    QCoro::Task<QStringList> read() const;
    // Each eduroam connection's identity, client certificate serial and whether its files are there
    // (read on a pool thread). Fails as read().
    QCoro::Task<QList<EduroamConnectionFacts>> readConnections() const;

private:
    std::chrono::milliseconds m_timeLimit;
};
