/*
 * Runs the actions of the device profile card and supplies its texts. Each press method starts a
 * coroutine in the background; the coroutine checks the profile status, calls DeviceProfileActions
 * and, apart from the rename, hands the outcome to finishAction, which shows any error, clears the
 * busy state and asks for a reload. The busy flag is shared by install, request, reinstall and
 * revoke, so while one of them has it set the others return at once. A ShownGuard is tested after
 * the awaits, before the card is used again.
 */
#include "velumi_connect_desktop/widgets/ProfileCard.h"

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"
#include "velumi_connect_desktop/util/ProfileDate.h"
#include "velumi_connect_desktop/util/ProfileExpiry.h"

namespace {

// A missing profile and an empty name both show "n/a".
QString initialName(const std::optional<PFXProfile>& profile) {
    return profile && !profile->name.isEmpty() ? profile->name : QStringLiteral("n/a");
}

} // namespace

// The base class is initialised before the members, so initialName still reads the profile before
// it is moved into m_profile.
ProfileCard::ProfileCard(App& app, DeviceProfileActions& actions, ProfileStatus profileStatus,
                         std::optional<PFXProfile> profile, std::function<void()> onRefresh, QObject* parent)
    : NamedProfileState(app, initialName(profile), parent)
    , m_actions(actions)
    , m_profileStatus(profileStatus)
    , m_profile(std::move(profile))
    , m_onRefresh(std::move(onRefresh)) {
    // The date texts are built at each read in the current language, so announcing a change is
    // enough to refresh them.
    connect(&app, &App::languageChanged, this, &ProfileCard::datesChanged);
}

// Stricter than validUntil: a stored profile that is Invalid shows "n/a" here but still shows its
// expiry date there.
QString ProfileCard::createdOn() const {
    if (!m_profile || m_profileStatus != ProfileStatus::Valid) {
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

// Uses the clock and the system time zone at the moment of the call, so the text can differ from
// one day to the next without any change to the profile.
QString ProfileCard::expiryBadge() const {
    if (!m_profile || m_profileStatus != ProfileStatus::Valid) {
        return {};
    }
    return expiryBadgeText(m_profile->expirationTime, QDateTime::currentDateTime(),
                           QTimeZone::systemTimeZone(), *AppLocalizations::of(*this));
}

void ProfileCard::setBusy(bool busy) {
    if (busy != m_isBusy) {
        m_isBusy = busy;
        emit isBusyChanged();
    }
}

void ProfileCard::pressRename() {
    runInBackground(rename(), QStringLiteral("The rename of the device profile failed"));
}

void ProfileCard::pressInstallNewProfile() {
    runInBackground(installNewProfile(), QStringLiteral("The installation of a new profile failed"));
}

void ProfileCard::pressRequestNew() {
    runInBackground(requestNew(), QStringLiteral("The request of a new profile failed"));
}

void ProfileCard::pressReinstall() {
    runInBackground(reinstall(), QStringLiteral("The reinstallation of the profile failed"));
}

void ProfileCard::pressRevoke() {
    runInBackground(revoke(), QStringLiteral("The revocation of the device profile failed"));
}

// The closure has its own copy of the refresh callback but uses the card through this, so it may
// run only while the card exists; finishAction tests that first. Busy is cleared before the
// reload, which may replace the card.
std::function<void()> ProfileCard::endBusyAndReload() {
    return [this, onRefresh = m_onRefresh] {
        setBusy(false);
        onRefresh();
    };
}

QCoro::Task<> ProfileCard::rename() {
    if (m_profileStatus == ProfileStatus::None) {
        co_return;
    }
    if (m_profileStatus == ProfileStatus::Invalid) {
        auto dialog = app()->dialogs()->showErrorDialog(tr("This profile is no longer valid"));
        co_await std::move(dialog);
        co_return;
    }
    // Captures the actions pointer and a copy of the profile instead of this, so the request does
    // not depend on the card's members. The first press only opens the name box; the lambda is
    // called on the second.
    auto step = pressRenameStep([actions = &m_actions, profile = m_profile](QString name) {
        return actions->renameDeviceProfile(profile, std::move(name));
    });
    co_await std::move(step);
}

QCoro::Task<> ProfileCard::installNewProfile() {
    if (m_profileStatus != ProfileStatus::None || m_isBusy) {
        co_return;
    }
    const ShownGuard shown(this);
    // Busy from the first press: a second press cannot ask for a second profile.
    auto confirmation = confirmAction(tr("You are about to install an velumi access profile. This will "
                                         "remove other eduroam configurations."),
                                      [this](bool busy) { setBusy(busy); });
    // False means refused or no longer shown. After a yes the card is still busy, and the finish
    // closure below ends that.
    if (!co_await std::move(confirmation)) {
        co_return;
    }
    auto finish = endBusyAndReload();
    auto install = m_actions.installNew();
    const auto status = co_await std::move(install);
    if (!shown) {
        co_return;
    }
    auto end = finishAction(profileInstallMessage(status), std::move(finish));
    co_await std::move(end);
}

// Works for a Valid and an Invalid profile alike and asks no question, so it has to set busy
// itself.
QCoro::Task<> ProfileCard::requestNew() {
    if (m_profileStatus == ProfileStatus::None || m_isBusy) {
        co_return;
    }
    const ShownGuard shown(this);
    setBusy(true);
    auto finish = endBusyAndReload();
    auto request = m_actions.requestNew(m_profileStatus, m_profile);
    const auto status = co_await std::move(request);
    // The finish closure is dropped uncalled here, because it would use a card that is no longer
    // shown.
    if (!shown) {
        co_return;
    }
    auto end = finishAction(profileInstallMessage(status), std::move(finish));
    co_await std::move(end);
}

QCoro::Task<> ProfileCard::reinstall() {
    if (m_profileStatus == ProfileStatus::None || m_isBusy) {
        co_return;
    }
    const ShownGuard shown(this);
    auto* const dialogs = app()->dialogs();
    // Handled before busy is set, so this early return has nothing to undo.
    if (m_profileStatus == ProfileStatus::Invalid) {
        auto dialog = dialogs->showErrorDialog(tr("This profile is no longer valid"));
        co_await std::move(dialog);
        co_return;
    }
    // Set before the notice opens, so that no second action can start while the user is still
    // reading it.
    setBusy(true);
    auto finish = endBusyAndReload();
    auto notice =
        dialogs->showInfoDialog(tr("You might need to restart your PC for the changes to take effect."));
    co_await std::move(notice);
    if (!shown) {
        co_return;
    }
    auto reinstallation = m_actions.reinstall();
    const auto status = co_await std::move(reinstallation);
    if (!shown) {
        co_return;
    }
    auto end = finishAction(profileInstallMessage(status), std::move(finish));
    co_await std::move(end);
}

QCoro::Task<> ProfileCard::revoke() {
    if (m_profileStatus == ProfileStatus::None || m_isBusy) {
        co_return;
    }
    const ShownGuard shown(this);
    if (m_profileStatus == ProfileStatus::Invalid) {
        auto dialog = app()->dialogs()->showErrorDialog(tr("This profile is no longer valid"));
        co_await std::move(dialog);
        co_return;
    }
    auto confirmation = confirmAction(tr("Devices using this profile will lose connection to eduroam."),
                                      [this](bool busy) { setBusy(busy); });
    if (!co_await std::move(confirmation)) {
        co_return;
    }
    auto finish = endBusyAndReload();
    auto revocation = m_actions.revokeDeviceProfile(m_profile);
    const auto status = co_await std::move(revocation);
    if (!shown) {
        co_return;
    }
    // Success needs its own empty text, since revokeFailureMessage would answer ok with the
    // server's refusal. With errorNoConnection, the connection text is shown first and the card
    // reloads once the dialog has closed.
    auto end = finishAction(status == ProfileInstallStatus::ok ? QString() : revokeFailureMessage(status),
                            std::move(finish));
    co_await std::move(end);
}
