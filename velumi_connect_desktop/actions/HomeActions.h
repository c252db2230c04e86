#pragma once

#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/Profile.h"
#include "velumi_api_package/ProxyFault.h"
#include "velumi_connect_desktop/actions/ProfileStatus.h"
#include "velumi_connect_desktop/actions/ServiceFailure.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <exception>
#include <optional>

class Api;
class DeviceProfileActions;

// The home page's load: the user's profiles from the service, the stored device profile refreshed from
// the service, and the device profile's state decided from the list.
class HomeActions {
public:
    // What a load found.
    struct Content {
        QList<Profile> profiles;                // in the service's order, the device profile included
        std::optional<PFXProfile> localProfile; // the stored device profile
        ProfileStatus profileStatus = ProfileStatus::None;
        // For a valid profile: whether NetworkManager holds its connection (nothing: not checked) and
        // the start of its certificate when the computer's clock has not reached it yet.
        std::optional<bool> setUpHere;
        std::optional<QDateTime> notBefore;
    };
    struct Outcome {
        Content content;                       // when the load succeeded
        std::optional<ServiceFailure> failure; // when it failed: what it means for the page
        std::exception_ptr error;              // when it failed: the failure, for the log
        std::optional<ProxyFault> proxyFault;  // noConnection: the proxy's part, if it had one
    };

    // `deviceProfiles` answers whether a valid profile is set up on this computer.
    HomeActions(Api& api, DeviceProfileActions& deviceProfiles);

    // Waits a second, fetches the user's profiles, reads the stored device profile, refreshes it from
    // the service (a failed refresh is logged as a warning and keeps the stored record) and decides its
    // state: Valid when the list names its serial number, Invalid when not, None without one; for a
    // valid one, whether NetworkManager holds its connection and whether its certificate has begun. Never
    // throws. A failure is not logged here but handed to the page, which logs it while the load is its
    // latest and it is shown (a load that a reload or another screen superseded ends silently).
    QCoro::Task<Outcome> load();

    // The state of a stored device profile against the service's list.
    static ProfileStatus statusOf(const std::optional<PFXProfile>& localProfile,
                                  const QList<Profile>& profiles);

private:
    Api& m_api;
    DeviceProfileActions& m_deviceProfiles;
};
