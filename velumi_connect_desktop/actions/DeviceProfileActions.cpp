/*
 * Requests, installs, replaces, revokes and renames eduroam profiles, and turns the failures it
 * catches into a status, an outcome or a bool. Replacing a profile takes two calls:
 * planRequestNew() reads the account and picks a route, and requestNew() follows that route when
 * it orders revoking, requesting and installing. New profiles come from requestProfile() and reach
 * the computer through installOnWifi(), which reinstall() uses as well. Failures that go through
 * outcomeFor() also leave their proxy fault in m_lastProxyFault, the state these calls share.
 */
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/OsRelease.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/AccountStatus.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/DeviceType.h"
#include "velumi_api_package/Realm.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/FailureKind.h"
#include "velumi_connect_desktop/actions/FixedWait.h"
#include "velumi_connect_desktop/actions/KeyringFailure.h"
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"
#include "velumi_wifi/EduroamIdentities.h"
#include "velumi_wifi/VelumiWifi.h"

#include <stdexcept>

namespace {

// The stack trace is taken here, at the time of logging, so it shows who reported the failure and
// not where it was thrown. failure may be null: reinstall() logs a missing profile that way.
void logError(const std::exception_ptr& failure, const QString& text) {
    MyLogger::log(failure, text, LogLevel::ERROR, StackTrace::current());
}

// An empty callback is allowed, so callers that show no progress can pass none.
void report(const ProgressReport& progress, ProfileStep step) {
    if (progress) {
        progress(step);
    }
}

} // namespace

DeviceProfileActions::DeviceProfileActions(Api& api, const EduroamIdentities& connections)
    : m_api(api)
    , m_connections(connections) {}

// Rethrows the failure to sort it by type, so failure must not be null. Only a VelumiApiException
// gets a specific status; any other exception becomes errorUnknown. noteLevel affects just the
// log: WARNING writes the mapped note as a warning, every other level writes it as info.
ProfileInstallStatus DeviceProfileActions::statusFor(const std::exception_ptr& failure, LogLevel noteLevel) {
    try {
        std::rethrow_exception(failure);
    } catch (const VelumiApiException& error) {
        const auto mapped = profileInstallFailureFor(error);
        if (mapped.note) {
            if (noteLevel == LogLevel::WARNING) {
                MyLogger::warning(*mapped.note);
            } else {
                MyLogger::info(*mapped.note);
            }
        }
        return mapped.status;
    } catch (...) {
        return ProfileInstallStatus::errorUnknown;
    }
}

// Use this instead of statusFor() when the failure came from talking to the service: it also
// replaces m_lastProxyFault, so that the value belongs to the latest failure handled here.
// Failures of installOnWifi(), and keyring failures caught in revoke(), do not pass through and
// leave that member as it was.
ProfileInstallStatus DeviceProfileActions::outcomeFor(const std::exception_ptr& failure, LogLevel noteLevel) {
    m_lastProxyFault = proxyFaultOf(failure);
    return statusFor(failure, noteLevel);
}

QCoro::Task<ProfileInstallStatus> DeviceProfileActions::installNew(ProgressReport progress) {
    const QString name = operatingSystemName();
    MyLogger::info(QStringLiteral("Requesting new profile for ") + name + QStringLiteral(" on ") +
                   toString(DeviceType::linux));
    report(progress, ProfileStep::requesting);
    auto request = requestProfile(name, QStringLiteral("Failed to request new profile"), LogLevel::INFO);
    auto requested = co_await std::move(request);
    // An empty profile is the sign of failure; requestProfile() has then already logged it and
    // filled in the status.
    if (!requested.profile) {
        co_return requested.status;
    }
    report(progress, ProfileStep::installing);
    auto install = installOnWifi(std::move(*requested.profile), QStringLiteral("Failed to install profile"));
    co_return co_await std::move(install);
}

// Only reads, so a refusal leaves the account and the computer as they were. The restriction is
// tested first because it rules out a new profile whatever the number of profiles. If nothing
// below changes the route, the plan keeps its default one, and requestNew() then revokes the old
// profile last.
QCoro::Task<RequestNewPlan> DeviceProfileActions::planRequestNew(ProfileStatus profileStatus) {
    std::exception_ptr failure;
    RequestNewPlan plan;
    try {
        auto statusReading = AccountStatus::getUserAccountStatus(m_api);
        const AccountStatus status = co_await std::move(statusReading);
        if (status.restricted) {
            MyLogger::info(QStringLiteral("The account is restricted: no new profile is requested"));
            co_return RequestNewPlan{RequestNewPlan::Route::refused, ProfileInstallStatus::errorRestricted};
        }
        if (profileStatus == ProfileStatus::Valid) {
            // A profile that is no longer valid takes no place; a valid one does until it is revoked.
            auto realmReading = Realm::getRealmSettings(m_api);
            const Realm realm = co_await std::move(realmReading);
            auto listing = Profile::getUserProfiles(m_api);
            const QList<Profile> profiles = co_await std::move(listing);
            // At the limit there is no room for old and new side by side. With maxProfiles 3, an
            // account holding 3 profiles must revoke first, while one holding 2 can request the
            // new profile before giving up the old. The comparison is >= so that an account
            // already above the limit is treated like a full one.
            if (profiles.size() >= realm.maxProfiles) {
                MyLogger::info(QStringLiteral("The account holds %1 of %2 profiles: the current one must be "
                                              "revoked first")
                                   .arg(profiles.size())
                                   .arg(realm.maxProfiles));
                plan.route = RequestNewPlan::Route::revokeFirst;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, QStringLiteral("Failed to read the account before requesting a new profile"));
        // An account that could not be read is refused as well, with the status of the failure,
        // instead of guessing a route.
        co_return RequestNewPlan{RequestNewPlan::Route::refused, outcomeFor(failure, LogLevel::WARNING)};
    }
    co_return plan;
}

// Two orders are possible. With revokeFirst, the old profile is revoked and its keyring records
// are deleted before the new one is requested. On the other route the new profile is requested and
// installed first, and the old one is revoked at the end, so a failed request costs the user
// nothing. The result tells the caller how far the sequence got.
QCoro::Task<RequestNewOutcome> DeviceProfileActions::requestNew(RequestNewPlan plan,
                                                                ProfileStatus profileStatus,
                                                                std::optional<PFXProfile> profile,
                                                                ProgressReport progress) {
    using Result = RequestNewOutcome::Result;
    if (plan.route == RequestNewPlan::Route::refused) {
        co_return RequestNewOutcome{Result::nothingChanged, plan.refusal};
    }
    const QString failureText = QStringLiteral("Failed to rerequest new profile");
    // The name the user gave the profile goes with it to the new one.
    const QString name = profile && !profile->name.isEmpty() ? profile->name : operatingSystemName();
    MyLogger::info(QStringLiteral("Rerequesting new profile for ") + name + QStringLiteral(" on ") +
                   toString(DeviceType::linux));
    // There is something to revoke only if the old profile is both valid and at hand. When this is
    // false, a revokeFirst plan goes straight to the request, and no revocation follows the
    // installation either.
    const bool revokeOld = profileStatus == ProfileStatus::Valid && profile.has_value();

    if (plan.route == RequestNewPlan::Route::revokeFirst && revokeOld) {
        report(progress, ProfileStep::revokingPrevious);
        std::exception_ptr failure;
        // Separates the two kinds of failure in the block below. If the service call throws, this
        // is still false and the result is nothingChanged; if a keyring removal throws, it is true
        // and the result is revokedRecordKept.
        bool revokedAtService = false;
        // The qualified call runs Profile's own revoke even if PFXProfile has another, which keeps
        // the keyring deletions as separate steps after it.
        try {
            // The service first, then the keyring: once the service has revoked the profile, a keyring
            // that fails must not be reported as if nothing had changed.
            co_await profile->Profile::revoke(m_api);
            revokedAtService = true;
            co_await SecretStore::remove(SecretStoreKeys::userProfile);
            co_await SecretStore::remove(SecretStoreKeys::cert);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            logError(failure, failureText);
            co_return RequestNewOutcome{revokedAtService ? Result::revokedRecordKept : Result::nothingChanged,
                                        outcomeFor(failure, LogLevel::WARNING)};
        }
    }

    report(progress, ProfileStep::requesting);
    auto request = requestProfile(name, failureText, LogLevel::WARNING);
    auto requested = co_await std::move(request);
    if (!requested.profile) {
        // A failed revocation has already returned above, so when both conditions hold the old
        // profile is gone and the user is left withoutProfile. In the other cases nothing has been
        // revoked yet, and the failed request changed nothing.
        const bool revokedFirst = plan.route == RequestNewPlan::Route::revokeFirst && revokeOld;
        co_return RequestNewOutcome{revokedFirst ? Result::withoutProfile : Result::nothingChanged,
                                    requested.status};
    }
    report(progress, ProfileStep::installing);
    auto install = installOnWifi(std::move(*requested.profile), QStringLiteral("Failed to install profile"));
    const auto installed = co_await std::move(install);
    if (installed != ProfileInstallStatus::ok) {
        // The old connection is still there and still works: its profile stays unrevoked.
        co_return RequestNewOutcome{Result::notInstalled, installed};
    }
    // Nothing is left to revoke: either it was done before the request, or there was no valid old
    // profile.
    if (plan.route == RequestNewPlan::Route::revokeFirst || !revokeOld) {
        co_return RequestNewOutcome{};
    }

    report(progress, ProfileStep::revokingPrevious);
    // Only at the service: the keyring holds the new profile now.
    Profile previous = *profile;
    std::exception_ptr failure;
    try {
        // previous is a plain Profile copied out of the PFXProfile, so Profile's own revoke runs
        // here. The device profile's variant would also delete keyring records, which by now
        // belong to the new profile.
        co_await previous.revoke(m_api);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, QStringLiteral("Failed to revoke the previous profile"));
        // The new profile is installed at this point, so this is reported as previousKept and not
        // as a failed installation.
        co_return RequestNewOutcome{Result::previousKept, outcomeFor(failure, LogLevel::WARNING)};
    }
    // A legacy certificate record belonged to the revoked profile (revoking the device profile deletes
    // it too); it must not come back as a sign-in certificate.
    try {
        auto removing = SecretStore::remove(SecretStoreKeys::cert);
        co_await std::move(removing);
    } catch (...) {
        // Only logged: the new profile is installed and the old one revoked, so the outcome
        // remains a success.
        MyLogger::log(std::current_exception(),
                      QStringLiteral("Could not delete the legacy certificate record"), LogLevel::WARNING);
    }
    co_return RequestNewOutcome{};
}

// Compares both identity and serial, so a connection made from an earlier profile of the same user
// does not count. False can also mean that the connections could not be read; the log tells the
// two apart.
QCoro::Task<bool> DeviceProfileActions::isSetUpHere(PFXProfile profile) {
    std::exception_ptr failure;
    QList<EduroamConnectionFacts> connections;
    try {
        auto reading = m_connections.readConnections();
        connections = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Could not read the eduroam connections"), LogLevel::WARNING);
        co_return false;
    }
    co_return holdsProfile(connections, profile.identity, profile.serial);
}

// Returns either a profile or the status of the failure, and callers must test profile before they
// look at status. noteLevel is passed on to outcomeFor(): a first installation notes an expected
// refusal as info, a replacement as a warning.
QCoro::Task<DeviceProfileActions::Requested>
DeviceProfileActions::requestProfile(QString name, QString failureText, LogLevel noteLevel) {
    std::exception_ptr failure;
    Requested requested;
    try {
        auto request = PFXProfile::requestProfile(m_api, std::move(name));
        requested.profile = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, failureText);
        requested.status = outcomeFor(failure, noteLevel);
    }
    co_return requested;
}

// Takes the profile over; callers move it in and must not use theirs afterwards. The installer can
// fail in two ways, by throwing or by returning false, and both are logged with failureText.
QCoro::Task<ProfileInstallStatus> DeviceProfileActions::installOnWifi(PFXProfile profile,
                                                                      QString failureText) {
    // The installer adds the new connection before it removes the other eduroam connections, so that a
    // failed installation leaves the one the computer had.
    std::exception_ptr failure;
    bool installed = false;
    try {
        installed = co_await VelumiWifi::install(std::move(profile));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, failureText);
        // Installer failures have their own mapping and do not go through outcomeFor(), which
        // sorts service errors.
        co_return wifiInstallFailureStatus(failure);
    }
    if (!installed) {
        // A plain false carries no exception, so one is made here to give the log entry a cause.
        logError(
            std::make_exception_ptr(std::runtime_error("The Wi-Fi installer did not create the connection")),
            failureText);
        co_return ProfileInstallStatus::errorUnknown;
    }
    co_return ProfileInstallStatus::ok;
}

// Installs the local profile again without requesting a new one. A read that throws and a read
// that finds no profile both end as errorUnknown, but with different log entries.
QCoro::Task<ProfileInstallStatus> DeviceProfileActions::reinstall() {
    const QString failureText = QStringLiteral("Failed to reinstall local profile");
    MyLogger::info(QStringLiteral("Reinstalling local profile"));
    std::optional<PFXProfile> profile;
    std::exception_ptr failure;
    try {
        profile = co_await m_api.getLocalUserPFXProfile();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, failureText);
        co_return ProfileInstallStatus::errorUnknown;
    }
    if (!profile) {
        logError(nullptr, QStringLiteral("Local profile was NULL, aborting installation"));
        co_return ProfileInstallStatus::errorUnknown;
    }
    co_return co_await installOnWifi(std::move(*profile), failureText);
}

// Without a profile there is nothing to revoke, and that counts as ok. The log shows NULL both for
// a missing profile and for one with an empty serial.
QCoro::Task<ProfileInstallStatus>
DeviceProfileActions::revokeDeviceProfile(std::optional<PFXProfile> profile) {
    co_await fixedWait();
    MyLogger::info(QStringLiteral("Revoking profile ") +
                   (profile && !profile->serial.isEmpty() ? profile->serial : QStringLiteral("NULL")));
    if (!profile) {
        co_return ProfileInstallStatus::ok;
    }
    const QString failureText = QStringLiteral("Failed to revoke profile");
    // revoke() takes the profile by reference; it stays valid because this coroutine's frame holds
    // the parameter until the await is over.
    auto revocation = revoke(*profile, failureText, failureText);
    const auto status = co_await std::move(revocation);
    // The connection is removed only after a complete success; any other status, errorKeyring
    // included, leaves it in place. A removal that fails later cannot change the status returned
    // here.
    if (status == ProfileInstallStatus::ok) {
        // Not waited for: the connection goes when the installer gets to it.
        runInBackground(VelumiWifi::removeWifi(), QStringLiteral("Error removing the eduroam connection"));
    }
    co_return status;
}

// Unlike revokeDeviceProfile(), this leaves the Wi-Fi connection alone, because the profile is not
// the one of this device.
QCoro::Task<ProfileInstallStatus> DeviceProfileActions::revokeOtherProfile(Profile profile) {
    co_await fixedWait();
    MyLogger::info(QStringLiteral("Revoking profile ") + profile.serial);
    auto revocation = revoke(profile, QStringLiteral("Velumi API error while revoking profile"),
                             QStringLiteral("Error while revoking profile"));
    co_return co_await std::move(revocation);
}

// Shared by both public revocations. The two texts differ only in the log: serviceFailureText is
// for a VelumiApiException, failureText for everything else.
QCoro::Task<ProfileInstallStatus> DeviceProfileActions::revoke(Profile& profile, QString serviceFailureText,
                                                               QString failureText) {
    std::exception_ptr failure;
    try {
        co_await profile.revoke(m_api);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return ProfileInstallStatus::ok;
    }
    logError(failure, isFailureOf<VelumiApiException>(failure) ? serviceFailureText : failureText);
    // Tested before outcomeFor(), so that a keyring failure keeps its own status and does not
    // replace the last proxy fault.
    if (isKeyringFailure(failure)) {
        // Mostly after the service revoked the profile, when the keyring could not delete it: the
        // reload then shows it as revoked.
        co_return ProfileInstallStatus::errorKeyring;
    }
    co_return outcomeFor(failure, LogLevel::WARNING);
}

// A missing profile returns true, since there is nothing to rename and so nothing that failed.
QCoro::Task<bool> DeviceProfileActions::renameDeviceProfile(std::optional<PFXProfile> profile, QString name) {
    co_await fixedWait();
    MyLogger::info(QStringLiteral("Updating profile name for ") +
                   (profile && !profile->serial.isEmpty() ? profile->serial : QStringLiteral("NULL")) +
                   QStringLiteral(" to ") + name);
    if (!profile) {
        co_return true;
    }
    const QString failureText = QStringLiteral("Failed to update profile name");
    auto renaming = rename(*profile, std::move(name), failureText, failureText);
    co_return co_await std::move(renaming);
}

QCoro::Task<bool> DeviceProfileActions::renameOtherProfile(Profile profile, QString name) {
    co_await fixedWait();
    MyLogger::info(QStringLiteral("Updating profile name for ") + profile.serial + QStringLiteral(" to ") +
                   name);
    auto renaming =
        rename(profile, std::move(name), QStringLiteral("Velumi API error while updating profile name"),
               QStringLiteral("Error while updating profile name"));
    co_return co_await std::move(renaming);
}

// Reports only success or failure: the cause goes to the log, and neither a status nor
// m_lastProxyFault is set. The caller's coroutine must keep profile alive until this one ends.
QCoro::Task<bool> DeviceProfileActions::rename(Profile& profile, QString name, QString serviceFailureText,
                                               QString failureText) {
    std::exception_ptr failure;
    try {
        co_await profile.setName(m_api, std::move(name));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, isFailureOf<VelumiApiException>(failure) ? serviceFailureText : failureText);
        co_return false;
    }
    co_return true;
}
