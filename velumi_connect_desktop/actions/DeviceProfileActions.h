#pragma once

#include "my_logger/models/LogLevel.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/Profile.h"
#include "velumi_api_package/ProxyFault.h"
#include "velumi_connect_desktop/actions/ProfileInstallStatus.h"
#include "velumi_connect_desktop/actions/ProfileStatus.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

class Api;
class EduroamIdentities;

// The step an action is at, for the progress the card shows.
enum class ProfileStep {
    checkingAccount,  // reading the account's status and limits
    requesting,       // asking the service for the new profile
    installing,       // handing the profile to NetworkManager
    revokingPrevious, // revoking the profile this computer had before
    revoking,         // revoking the device profile
};
using ProgressReport = std::function<void(ProfileStep)>;

// What "Request new" may do, as the service's answers say before anything changes.
struct RequestNewPlan {
    enum class Route {
        replace,     // request, store, install the new profile, then revoke the old one
        revokeFirst, // the account holds its maximum of profiles: the old one must go first
        refused,     // no new profile now (restricted account, or the service could not be asked)
    };
    Route route = Route::replace;
    ProfileInstallStatus refusal = ProfileInstallStatus::ok; // why, when refused

    bool operator==(const RequestNewPlan&) const = default;
};

// How "Request new" ended, and what it left on this computer.
struct RequestNewOutcome {
    enum class Result {
        replaced,          // the new profile is installed and the old one revoked
        nothingChanged,    // the request (or the first revocation) failed: everything as it was
        notInstalled,      // the new profile is stored, its connection failed; the old one not revoked
        previousKept,      // the new profile is installed; the old one could not be revoked
        withoutProfile,    // the old one was revoked first and no new one could be obtained
        revokedRecordKept, // as withoutProfile, and the keyring still holds the revoked profile
    };
    Result result = Result::replaced;
    ProfileInstallStatus status = ProfileInstallStatus::ok; // the failure's outcome

    bool operator==(const RequestNewOutcome&) const = default;
};

// The actions on the user's profiles that the profile card and the tiles start: the only callers of
// the client's profile requests and of the Wi-Fi installer. Each completes with its outcome and never
// throws; every failure is logged at ERROR with its stack trace.
//
// Each action copies what it needs, so that it goes on when the screen that started it is discarded.
class DeviceProfileActions {
public:
    // `connections` reads NetworkManager's eduroam connections for isSetUpHere().
    DeviceProfileActions(Api& api, const EduroamIdentities& connections);

    // The first installation: requests a profile named after the operating system (stored under
    // "user-profile") and installs its Wi-Fi connection, reporting each step to `progress`.
    QCoro::Task<ProfileInstallStatus> installNew(ProgressReport progress = {});
    // Before "Request new" changes anything: a restricted account (or a status, realm or list that
    // cannot be read) is refused; a valid profile on an account that holds its maximum of profiles must
    // be revoked first; otherwise the new one replaces it.
    QCoro::Task<RequestNewPlan> planRequestNew(ProfileStatus profileStatus);
    // "Request new" by the plan. The new profile keeps the old one's name (the operating system's when
    // it has none). Replacing: request, store, install (which adds the new connection before removing
    // the old one), and only then revoke the old profile at the service, so that the computer is never
    // without a working profile. Revoking first (with the user's consent): the old order.
    QCoro::Task<RequestNewOutcome> requestNew(RequestNewPlan plan, ProfileStatus profileStatus,
                                              std::optional<PFXProfile> profile,
                                              ProgressReport progress = {});
    // Whether NetworkManager holds an eduroam connection of this profile: its identity, its client
    // certificate's serial number, and its certificate and key files present. False when
    // NetworkManager cannot be asked (logged).
    QCoro::Task<bool> isSetUpHere(PFXProfile profile);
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

    // The proxy's part in the connection failure (errorNoConnection) of the action that ended last,
    // if it had one: the card and the tiles name the proxy in their message.
    const std::optional<ProxyFault>& lastProxyFault() const { return m_lastProxyFault; }

private:
    // statusFor(), noting the failure's proxy fault.
    ProfileInstallStatus outcomeFor(const std::exception_ptr& failure, LogLevel noteLevel);

    // The new profile (stored under "user-profile"), or why there is none (logged with failureText).
    struct Requested {
        std::optional<PFXProfile> profile;
        ProfileInstallStatus status = ProfileInstallStatus::ok;
    };
    QCoro::Task<Requested> requestProfile(QString name, QString failureText, LogLevel noteLevel);
    QCoro::Task<ProfileInstallStatus> installOnWifi(PFXProfile profile, QString failureText);
    QCoro::Task<ProfileInstallStatus> revoke(Profile& profile, QString serviceFailureText,
                                             QString failureText);
    QCoro::Task<bool> rename(Profile& profile, QString name, QString serviceFailureText, QString failureText);

    Api& m_api;
    const EduroamIdentities& m_connections;
    std::optional<ProxyFault> m_lastProxyFault;
};
