#include "velumi_connect_desktop/actions/DeviceProfileActions.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/OsRelease.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/DeviceType.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/util/FailureKind.h"
#include "velumi_connect_desktop/util/FixedWait.h"
#include "velumi_connect_desktop/util/KeyringFailure.h"
#include "velumi_wifi/VelumiWifi.h"

#include <stdexcept>

namespace {

void logError(const std::exception_ptr& failure, const QString& text) {
    MyLogger::log(failure, text, LogLevel::ERROR, StackTrace::current());
}

} // namespace

DeviceProfileActions::DeviceProfileActions(Api& api)
    : m_api(api) {}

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

QCoro::Task<ProfileInstallStatus> DeviceProfileActions::installNew() {
    MyLogger::info(QStringLiteral("Requesting new profile for ") + operatingSystemName() +
                   QStringLiteral(" on ") + toString(DeviceType::linux));
    auto flow = requestAndInstall(QStringLiteral("Failed to request new profile"), LogLevel::INFO);
    co_return co_await std::move(flow);
}

QCoro::Task<ProfileInstallStatus> DeviceProfileActions::requestNew(ProfileStatus profileStatus,
                                                                   std::optional<PFXProfile> profile) {
    const QString failureText = QStringLiteral("Failed to rerequest new profile");
    MyLogger::info(QStringLiteral("Rerequesting new profile for ") + operatingSystemName() +
                   QStringLiteral(" on ") + toString(DeviceType::linux));
    std::exception_ptr failure;
    try {
        if (profileStatus == ProfileStatus::Valid && profile) {
            co_await profile->revoke();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, failureText);
        co_return statusFor(failure, LogLevel::WARNING);
    }
    co_return co_await requestAndInstall(failureText, LogLevel::WARNING);
}

QCoro::Task<ProfileInstallStatus> DeviceProfileActions::requestAndInstall(QString failureText,
                                                                          LogLevel noteLevel) {
    std::optional<PFXProfile> profile;
    std::exception_ptr failure;
    try {
        auto request = PFXProfile::requestProfile(operatingSystemName());
        profile = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, failureText);
        co_return statusFor(failure, noteLevel);
    }
    auto install = installOnWifi(std::move(*profile), QStringLiteral("Failed to install profile"));
    co_return co_await std::move(install);
}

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
        co_return wifiInstallFailureStatus(failure);
    }
    if (!installed) {
        logError(
            std::make_exception_ptr(std::runtime_error("The Wi-Fi installer did not create the connection")),
            failureText);
        co_return ProfileInstallStatus::errorUnknown;
    }
    co_return ProfileInstallStatus::ok;
}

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

QCoro::Task<ProfileInstallStatus>
DeviceProfileActions::revokeDeviceProfile(std::optional<PFXProfile> profile) {
    co_await fixedWait();
    MyLogger::info(QStringLiteral("Revoking profile ") +
                   (profile && !profile->serial.isEmpty() ? profile->serial : QStringLiteral("NULL")));
    if (!profile) {
        co_return ProfileInstallStatus::ok;
    }
    const QString failureText = QStringLiteral("Failed to revoke profile");
    auto revocation = revoke(*profile, failureText, failureText);
    const auto status = co_await std::move(revocation);
    if (status == ProfileInstallStatus::ok) {
        // Not waited for: the connection goes when the installer gets to it.
        runInBackground(VelumiWifi::removeWifi(), QStringLiteral("Error removing the eduroam connection"));
    }
    co_return status;
}

QCoro::Task<ProfileInstallStatus> DeviceProfileActions::revokeOtherProfile(Profile profile) {
    co_await fixedWait();
    MyLogger::info(QStringLiteral("Revoking profile ") + profile.serial);
    auto revocation = revoke(profile, QStringLiteral("Velumi API error while revoking profile"),
                             QStringLiteral("Error while revoking profile"));
    co_return co_await std::move(revocation);
}

QCoro::Task<ProfileInstallStatus> DeviceProfileActions::revoke(Profile& profile, QString serviceFailureText,
                                                               QString failureText) {
    std::exception_ptr failure;
    try {
        co_await profile.revoke();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return ProfileInstallStatus::ok;
    }
    logError(failure, isFailureOf<VelumiApiException>(failure) ? serviceFailureText : failureText);
    if (isKeyringFailure(failure)) {
        // Mostly after the service revoked the profile, when the keyring could not delete it: the
        // reload then shows it as revoked.
        co_return ProfileInstallStatus::errorKeyring;
    }
    co_return statusFor(failure, LogLevel::WARNING);
}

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

QCoro::Task<bool> DeviceProfileActions::rename(Profile& profile, QString name, QString serviceFailureText,
                                               QString failureText) {
    std::exception_ptr failure;
    try {
        co_await profile.setName(std::move(name));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logError(failure, isFailureOf<VelumiApiException>(failure) ? serviceFailureText : failureText);
        co_return false;
    }
    co_return true;
}
