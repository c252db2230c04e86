#include "velumi_connect_desktop/widgets/ProfileCard.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/OsRelease.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/DeviceType.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/util/FixedWait.h"
#include "velumi_connect_desktop/util/ProfileDate.h"
#include "velumi_connect_desktop/util/ProfileExpiry.h"
#include "velumi_wifi/VelumiWifi.h"

#include <chrono>

namespace {

QString serialOrNull(const std::optional<PFXProfile>& profile) {
    return profile && !profile->serial.isEmpty() ? profile->serial : QStringLiteral("NULL");
}

} // namespace

ProfileCard::ProfileCard(App& app, ProfileStatus profileStatus, std::optional<PFXProfile> profile,
                         std::function<void()> onRefresh, QObject* parent)
    : ScreenState(app, parent)
    , m_profileStatus(profileStatus)
    , m_profile(std::move(profile))
    , m_onRefresh(std::move(onRefresh))
    , m_nameText(m_profile && !m_profile->name.isEmpty() ? m_profile->name.left(nameLimit)
                                                         : QStringLiteral("n/a")) {
    connect(&app, &App::languageChanged, this, &ProfileCard::datesChanged);
}

void ProfileCard::setNameText(const QString& text) {
    const auto limited = text.left(nameLimit);
    if (limited != m_nameText) {
        m_nameText = limited;
        emit nameTextChanged();
    }
}

QString ProfileCard::createdOn() const {
    if (!m_profile || m_profileStatus != ProfileStatus::valid) {
        return QStringLiteral("n/a");
    }
    return formatProfileDate(m_profile->creationTime, app()->language());
}

QString ProfileCard::validUntil() const {
    return m_profile ? formatProfileDate(m_profile->expirationTime, app()->language())
                     : QStringLiteral("n/a");
}

QString ProfileCard::serial() const {
    return m_profile ? m_profile->serial : QString();
}

QString ProfileCard::expiryBadge() const {
    if (!m_profile || m_profileStatus != ProfileStatus::valid) {
        return {};
    }
    return expiryBadgeText(m_profile->expirationTime, QDateTime::currentDateTime(),
                           QTimeZone::systemTimeZone(), *AppLocalizations::of(*this));
}

void ProfileCard::setEditStatus(CardEditStatus status) {
    if (status != m_editStatus) {
        m_editStatus = status;
        emit editStatusChanged();
    }
}

void ProfileCard::setBusy(bool busy) {
    if (busy != m_isBusy) {
        m_isBusy = busy;
        emit isBusyChanged();
    }
}

QCoro::Task<> ProfileCard::rename() {
    if (m_profileStatus == ProfileStatus::none) {
        co_return;
    }
    auto* const dialogs = app()->dialogs();
    if (m_profileStatus == ProfileStatus::invalid) {
        auto dialog = dialogs->showErrorDialog(tr("This profile is no longer valid"));
        co_await std::move(dialog);
        co_return;
    }
    if (m_editStatus == CardEditStatus::def) {
        setEditStatus(CardEditStatus::editing);
        co_return;
    }
    if (m_editStatus != CardEditStatus::editing) {
        co_return;
    }
    const ShownGuard shown(this);
    setEditStatus(CardEditStatus::loading);
    auto update = _updateProfileName(m_nameText);
    const bool renamed = co_await std::move(update);
    if (!renamed) {
        if (!shown) {
            co_return;
        }
        auto dialog =
            dialogs->showErrorDialog(tr("We couldn't rename the profle. Please check if you left the "
                                        "profile name empty or try again later"));
        co_await std::move(dialog);
    }
    if (shown) {
        setEditStatus(CardEditStatus::def);
    }
}

QCoro::Task<bool> ProfileCard::_updateProfileName(QString name) {
    auto profile = m_profile;
    auto wait = fixedWait();
    co_await std::move(wait);
    MyLogger::info(QStringLiteral("Updating profile name for ") + serialOrNull(profile) +
                   QStringLiteral(" to ") + name);
    std::exception_ptr failure;
    try {
        if (profile) {
            auto rename = profile->setName(name);
            co_await std::move(rename);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Failed to update profile name"), LogLevel::ERROR,
                      StackTrace::current());
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ProfileCard::installNewProfile() {
    if (m_profileStatus != ProfileStatus::none) {
        co_return;
    }
    const ShownGuard shown(this);
    auto* const dialogs = app()->dialogs();
    const auto onRefresh = m_onRefresh;
    auto confirmation = dialogs->askyesno(tr("You are about to install an velumi access profile. This will "
                                             "remove other eduroam configurations."));
    if (!co_await std::move(confirmation)) {
        co_return;
    }
    auto install = _installProfile();
    const auto status = co_await std::move(install);
    if (!shown) {
        co_return;
    }
    if (status != ProfileInstallStatus::ok) {
        auto dialog = dialogs->showErrorDialog(profileInstallMessage(status));
        co_await std::move(dialog);
    }
    onRefresh();
}

QCoro::Task<> ProfileCard::requestNew() {
    if (m_profileStatus == ProfileStatus::none) {
        co_return;
    }
    const ShownGuard shown(this);
    auto* const dialogs = app()->dialogs();
    const auto onRefresh = m_onRefresh;
    setBusy(true);
    // The progress bar stays until the reload replaces the card.
    auto request = _requestNewProfile(m_profileStatus, m_profile);
    const auto status = co_await std::move(request);
    if (!shown) {
        co_return;
    }
    if (status != ProfileInstallStatus::ok) {
        auto dialog = dialogs->showErrorDialog(profileInstallMessage(status));
        co_await std::move(dialog);
    }
    onRefresh();
}

QCoro::Task<> ProfileCard::reinstall() {
    if (m_profileStatus == ProfileStatus::none) {
        co_return;
    }
    auto* const dialogs = app()->dialogs();
    if (m_profileStatus == ProfileStatus::invalid) {
        auto dialog = dialogs->showErrorDialog(tr("This profile is no longer valid"));
        co_await std::move(dialog);
        co_return;
    }
    const ShownGuard shown(this);
    setBusy(true);
    auto notice =
        dialogs->showInfoDialog(tr("You might need to restart your PC for the changes to take effect."));
    co_await std::move(notice);
    auto reinstallation = _reinstallProfile();
    co_await std::move(reinstallation);
    if (shown) {
        setBusy(false);
    }
}

QCoro::Task<> ProfileCard::revoke() {
    if (m_profileStatus == ProfileStatus::none) {
        co_return;
    }
    auto* const dialogs = app()->dialogs();
    if (m_profileStatus == ProfileStatus::invalid) {
        auto dialog = dialogs->showErrorDialog(tr("This profile is no longer valid"));
        co_await std::move(dialog);
        co_return;
    }
    const ShownGuard shown(this);
    const auto onRefresh = m_onRefresh;
    const auto profile = m_profile;
    setBusy(true);
    auto confirmation = dialogs->askyesno(tr("Devices using this profile will lose connection to eduroam."));
    if (!co_await std::move(confirmation)) {
        if (shown) {
            setBusy(false);
        }
        co_return;
    }
    auto revocation = _revokeProfile(profile);
    co_await std::move(revocation);
    if (shown) {
        setBusy(false);
    }
    onRefresh();
}

QCoro::Task<ProfileInstallStatus> ProfileCard::_installProfile() {
    const QString name = operatingSystemName();
    MyLogger::info(QStringLiteral("Requesting new profile for ") + name + QStringLiteral(" on ") +
                   toString(DeviceType::linux));
    std::optional<PFXProfile> profile;
    std::optional<ProfileInstallStatus> failed;
    try {
        auto request = PFXProfile::requestProfile(name);
        profile = co_await std::move(request);
    } catch (const VelumiApiException& error) {
        MyLogger::log(std::current_exception(), QStringLiteral("Failed to request new profile"),
                      LogLevel::ERROR, StackTrace::current());
        failed = statusFor(error, LogLevel::INFO);
    }
    if (failed) {
        co_return *failed;
    }
    auto install = installRequested(std::move(*profile));
    co_return co_await std::move(install);
}

QCoro::Task<ProfileInstallStatus> ProfileCard::_requestNewProfile(ProfileStatus profileStatus,
                                                                  std::optional<PFXProfile> profile) {
    const QString name = operatingSystemName();
    MyLogger::info(QStringLiteral("Rerequesting new profile for ") + name + QStringLiteral(" on ") +
                   toString(DeviceType::linux));
    std::optional<PFXProfile> requested;
    std::optional<ProfileInstallStatus> failed;
    try {
        if (profileStatus == ProfileStatus::valid && profile) {
            auto revocation = profile->revoke();
            co_await std::move(revocation);
        }
        auto request = PFXProfile::requestProfile(name);
        requested = co_await std::move(request);
    } catch (const VelumiApiException& error) {
        MyLogger::log(std::current_exception(), QStringLiteral("Failed to rerequest new profile"),
                      LogLevel::ERROR, StackTrace::current());
        failed = statusFor(error, LogLevel::WARNING);
    }
    if (failed) {
        co_return *failed;
    }
    auto install = installRequested(std::move(*requested));
    co_return co_await std::move(install);
}

QCoro::Task<> ProfileCard::_reinstallProfile() {
    MyLogger::info(QStringLiteral("Reinstalling local profile"));
    // A failure to read the keyring is not caught: the flow ends there.
    auto read = Api::instance().getLocalUserPFXProfile();
    const auto profile = co_await std::move(read);
    if (!profile) {
        MyLogger::error(QStringLiteral("Local profile was NULL, aborting installation"));
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto removal = VelumiWifi::removeWifi();
        co_await std::move(removal);
        auto install = VelumiWifi::install(*profile);
        co_await std::move(install);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Failed to reinstall local profile"), LogLevel::ERROR,
                      StackTrace::current());
    }
}

QCoro::Task<> ProfileCard::_revokeProfile(std::optional<PFXProfile> profile) {
    auto wait = fixedWait();
    co_await std::move(wait);
    MyLogger::info(QStringLiteral("Revoking profile ") + serialOrNull(profile));
    if (!profile) {
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto revocation = profile->revoke();
        co_await std::move(revocation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Failed to revoke profile"), LogLevel::ERROR,
                      StackTrace::current());
        co_return;
    }
    // Not waited for: the connection goes when the installer gets to it.
    VelumiWifi::removeWifi();
}

ProfileInstallStatus ProfileCard::statusFor(const VelumiApiException& error, LogLevel noteLevel,
                                            CallerLocation caller) {
    const auto failure = profileInstallFailureFor(error);
    if (failure.note) {
        if (noteLevel == LogLevel::WARNING) {
            MyLogger::warning(*failure.note, caller);
        } else {
            MyLogger::info(*failure.note, caller);
        }
    }
    return failure.status;
}

QCoro::Task<ProfileInstallStatus> ProfileCard::installRequested(PFXProfile profile, CallerLocation caller) {
    std::exception_ptr failure;
    bool installed = false;
    try {
        auto removal = VelumiWifi::removeWifi();
        co_await std::move(removal);
        auto install = VelumiWifi::install(profile);
        installed = co_await std::move(install);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Failed to install profile"), LogLevel::ERROR,
                      StackTrace::current(), caller);
        co_return ProfileInstallStatus::errorUnknown;
    }
    co_return installed ? ProfileInstallStatus::ok : ProfileInstallStatus::errorUnknown;
}
