#pragma once

#include "my_logger/models/LogLevel.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/Profile.h"
#include "velumi_connect_desktop/util/ProfileInstallStatus.h"
#include "velumi_connect_desktop/util/ProfileStatus.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>

class Api;

// The actions on the user's profiles that the profile card and the tiles start: the only callers of
// the client's profile requests and of the Wi-Fi installer. Each completes with its outcome and never
// throws; every failure is logged at ERROR with its stack trace.
//
// Each action copies what it needs, so that it goes on when the screen that started it is discarded.
class DeviceProfileActions {
public:
    explicit DeviceProfileActions(Api& api);

    // The first installation: requests a profile named after the operating system (stored under
    // "user-profile") and installs its Wi-Fi connection.
    QCoro::Task<ProfileInstallStatus> installNew();
    // "Request new": revokes the device profile when it is valid, then as installNew(). When the new
    // request fails after the revocation, the old profile stays revoked.
    QCoro::Task<ProfileInstallStatus> requestNew(ProfileStatus profileStatus,
                                                 std::optional<PFXProfile> profile);
    // "Reinstall": installs the Wi-Fi connection of the stored device profile again.
    // The three installing actions give the Wi-Fi installer's refusals of what cannot work on this
    // computer as their own outcomes (see wifiInstallFailureStatus), any other installer failure as
    // errorUnknown.
    QCoro::Task<ProfileInstallStatus> reinstall();
    // Waits a second and revokes the device profile at the service (which deletes it from the keyring),
    // then starts removing the Wi-Fi connection. A keyring that cannot be used gives errorKeyring.
    QCoro::Task<ProfileInstallStatus> revokeDeviceProfile(std::optional<PFXProfile> profile);
    // Waits a second and revokes another profile of the user at the service.
    QCoro::Task<ProfileInstallStatus> revokeOtherProfile(Profile profile);
    // Wait a second and rename the profile at the service (the device profile in the keyring too).
    QCoro::Task<bool> renameDeviceProfile(std::optional<PFXProfile> profile, QString name);
    QCoro::Task<bool> renameOtherProfile(Profile profile, QString name);

    // The outcome of a failed step: a service error by its mapping (its note logged at `noteLevel`),
    // anything else errorUnknown.
    static ProfileInstallStatus statusFor(const std::exception_ptr& failure, LogLevel noteLevel);

private:
    QCoro::Task<ProfileInstallStatus> requestAndInstall(QString failureText, LogLevel noteLevel);
    QCoro::Task<ProfileInstallStatus> installOnWifi(PFXProfile profile, QString failureText);
    QCoro::Task<ProfileInstallStatus> revoke(Profile& profile, QString serviceFailureText,
                                             QString failureText);
    QCoro::Task<bool> rename(Profile& profile, QString name, QString serviceFailureText, QString failureText);

    Api& m_api;
};
