/*
 * Drives the device profile's card: it derives the displayed texts from the stored profile and
 * runs the rename, install, request, reinstall and revoke flows. Each press method starts a
 * coroutine, which asks or informs the user, awaits DeviceProfileActions, and hands the result to
 * a closing step that shows a message, ends the busy state and reloads the page. The busy flag
 * keeps the four profile-changing flows from overlapping. After an awaited action the flows check
 * that the card is still shown before going on, because a reload can replace it at any time.
 */
#include "velumi_connect_desktop/profilestates/ProfileCard.h"

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"
#include "velumi_connect_desktop/util/ProfileDate.h"
#include "velumi_connect_desktop/util/ProfileExpiry.h"

#include <QPointer>

namespace {

QString initialName(const std::optional<PFXProfile>& profile) {
    // A missing profile and an empty name both give "n/a". That text is also what a rename starts
    // from, so confirming it unchanged sends nothing.
    return profile && !profile->name.isEmpty() ? profile->name : QStringLiteral("n/a");
}

} // namespace

ProfileCard::ProfileCard(App& app, DeviceProfileActions& actions, ProfileStatus profileStatus,
                         std::optional<PFXProfile> profile, std::function<void()> onRefresh, QObject* parent)
    : NamedProfileState(app, initialName(profile), parent)
    , m_actions(actions)
    , m_profileStatus(profileStatus)
    , m_profile(std::move(profile))
    , m_onRefresh(std::move(onRefresh)) {
    // The date texts are built on each read in the app's language, so a language change only has
    // to make the view read them again.
    connect(&app, &App::languageChanged, this, &ProfileCard::datesChanged);
}

QString ProfileCard::createdOn() const {
    if (!m_profile || m_profileStatus != ProfileStatus::Valid) {
        return QStringLiteral("n/a");
    }
    return formatProfileDate(m_profile->creationTime, app()->language());
}

QString ProfileCard::validUntil() const {
    // An invalid profile still shows its expiry time here, whereas createdOn() and expiryBadge()
    // require a valid one.
    return m_profile ? formatProfileDate(m_profile->expirationTime, app()->language())
                     : QStringLiteral("n/a");
}

QString ProfileCard::serial() const {
    return m_profile ? m_profile->serial : QString();
}

QString ProfileCard::expiryBadge() const {
    if (!m_profile || m_profileStatus != ProfileStatus::Valid) {
        return {};
    }
    // The present time is taken on each read, so the badge is as recent as the last time the view
    // asked for it.
    return expiryBadgeText(m_profile->expirationTime, QDateTime::currentDateTime(),
                           QTimeZone::systemTimeZone(), *AppLocalizations::of(*this));
}

QString ProfileCard::clockMessage() const {
    if (!m_notBefore) {
        return {};
    }
    return tr("This computer's date and time are wrong: the profile only becomes valid on %1. Please "
              "set the correct date and time.")
        .arg(formatProfileDate(*m_notBefore, app()->language()));
}

void ProfileCard::setInstallation(Installation installation, std::optional<QDateTime> notBefore) {
    m_installation = installation;
    m_notBefore = std::move(notBefore);
    // One signal covers the installation state and both clock properties, so both members are set
    // before it is sent.
    emit installationChanged();
}

void ProfileCard::setBusy(bool busy) {
    if (busy != m_isBusy) {
        m_isBusy = busy;
        emit isBusyChanged();
    }
    // Runs even when the flag did not change, so no step text outlives the busy state. If the text
    // was already cleared, as before the question in requestNew(), no second signal is sent.
    if (!busy && !m_progressText.isEmpty()) {
        m_progressText.clear();
        emit progressTextChanged();
    }
}

void ProfileCard::setProgress(ProfileStep step) {
    switch (step) {
    case ProfileStep::checkingAccount:
        m_progressText = tr("Checking your account…");
        break;
    case ProfileStep::requesting:
        m_progressText = tr("Requesting a new profile…");
        break;
    case ProfileStep::installing:
        m_progressText = tr("Setting up eduroam on this computer…");
        break;
    case ProfileStep::revokingPrevious:
        m_progressText = tr("Revoking the previous profile…");
        break;
    case ProfileStep::revoking:
        m_progressText = tr("Revoking the profile…");
        break;
    }
    emit progressTextChanged();
}

std::function<void(ProfileStep)> ProfileCard::progressReport() {
    // The actions may outlive the card, so the callback holds a QPointer instead of a bare
    // pointer. A step reported after the card is destroyed or hidden is dropped.
    return [card = QPointer<ProfileCard>(this)](ProfileStep step) {
        if (card && card->isShown()) {
            card->setProgress(step);
        }
    };
}

// Opens the notice without awaiting it, so the reload does not wait for the user to close it.
// `done` comes last because nothing of this card may be used once the reload has replaced it.
void ProfileCard::finishInstalled(std::function<void()> done) {
    // The dialogs belong to the App: the notice stays while the reload replaces this card.
    runInBackground(app()->dialogs()->showInfoDialog(
                        tr("eduroam is set up. This computer now connects to eduroam by itself whenever "
                           "it is in range; this app does not need to stay open.")),
                    QStringLiteral("The notice of the installation failed"));
    done();
}

QCoro::Task<> ProfileCard::finishInstallation(ProfileInstallStatus status, std::function<void()> done) {
    if (status == ProfileInstallStatus::ok) {
        finishInstalled(std::move(done));
        co_return;
    }
    // Sent before the error dialog is awaited, so listeners learn of the failure while the message
    // is still open.
    emit installFailed();
    auto end = finishAction(profileInstallMessage(status, m_actions.lastProxyFault()), std::move(done));
    co_await std::move(end);
}

// The press methods return to the view at once. Each hands its flow to runInBackground with a text
// that names the flow should it fail.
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

std::function<void()> ProfileCard::endBusyAndReload() {
    // The closure keeps its own copy of the refresh function, which therefore stays alive even if
    // the reload destroys the card. It still uses `this` for setBusy(), so it must be called only
    // while the card exists. Busy ends first because the card may be gone after the reload.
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
    // The service call captures the actions object and a copy of the profile, not the card, so it
    // needs nothing from the card while it runs.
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
    // On a no, confirmAction() has already ended the busy state, and the page is not reloaded
    // since nothing changed.
    if (!co_await std::move(confirmation)) {
        co_return;
    }
    auto finish = endBusyAndReload();
    auto install = m_actions.installNew(progressReport());
    const auto status = co_await std::move(install);
    // A card hidden during the installation shows no message and asks for no reload.
    if (!shown) {
        co_return;
    }
    auto end = finishInstallation(status, std::move(finish));
    co_await std::move(end);
}

QCoro::Task<> ProfileCard::requestNew() {
    if (m_profileStatus == ProfileStatus::None || m_isBusy) {
        co_return;
    }
    const ShownGuard shown(this);
    // Set before the account is read, not only at the question, so a second press during that wait
    // returns at the busy check above.
    setBusy(true);
    setProgress(ProfileStep::checkingAccount);
    auto finish = endBusyAndReload();
    auto planning = m_actions.planRequestNew(m_profileStatus);
    const RequestNewPlan plan = co_await std::move(planning);
    if (!shown) {
        co_return;
    }
    // The refusal still goes through the closing step, which ends the busy state set above. A
    // restricted account gets its message alone; any other refusal, such as an unreadable account,
    // gets the same kind of message followed by the "Nothing was changed" sentence.
    if (plan.route == RequestNewPlan::Route::refused) {
        // Nothing was asked for: the account's state, or why it could not be read.
        QString message = profileInstallMessage(plan.refusal, m_actions.lastProxyFault());
        if (plan.refusal != ProfileInstallStatus::errorRestricted) {
            message += QLatin1Char(' ') + tr("Nothing was changed: this computer keeps its profile and "
                                             "its eduroam connection.");
        }
        auto end = finishAction(std::move(message), std::move(finish));
        co_await std::move(end);
        co_return;
    }

    QString question;
    // This route is tested before the profile's status, because the warning about a time without
    // any profile matters whether or not the current one is valid.
    if (plan.route == RequestNewPlan::Route::revokeFirst) {
        question = tr("Your account holds the most profiles it may have, so the current profile must be "
                      "revoked first to make room for the new one. Until the new profile is installed, "
                      "this computer has no eduroam profile. Devices using the current profile will lose "
                      "connection to eduroam.");
    } else if (m_profileStatus == ProfileStatus::Valid) {
        question = tr("A new profile will be installed on this computer and the current one revoked. Devices "
                      "using the current profile will lose connection to eduroam.");
    } else {
        question = tr("A new profile will be installed on this computer in place of the current one, which "
                      "is no longer valid.");
    }
    // The account is read; what remains open is the user's answer.
    m_progressText.clear();
    emit progressTextChanged();
    // The card is already busy, so the setBusy(true) inside sends no further signal. A no ends the
    // busy state there and leaves `finish` unused.
    auto confirmation = confirmAction(
        std::move(question), [this](bool busy) { setBusy(busy); }, tr("Request new"));
    if (!co_await std::move(confirmation)) {
        co_return;
    }
    // Passes on the same plan the question was worded from, so the user's answer applies to the
    // route that is requested.
    auto request = m_actions.requestNew(plan, m_profileStatus, m_profile, progressReport());
    const RequestNewOutcome outcome = co_await std::move(request);
    if (!shown) {
        co_return;
    }
    QString message;
    using Result = RequestNewOutcome::Result;
    // Only a full replacement leaves early, with the success notice. The other results each build
    // one error text that says what this computer holds now and which button helps, then share the
    // ending below.
    switch (outcome.result) {
    case Result::replaced:
        finishInstalled(std::move(finish));
        co_return;
    case Result::nothingChanged:
        message = profileInstallMessage(outcome.status, m_actions.lastProxyFault()) + QLatin1Char(' ') +
                  tr("Nothing was changed: this computer keeps its profile and its eduroam connection.");
        break;
    case Result::notInstalled:
        message = profileInstallMessage(outcome.status, m_actions.lastProxyFault()) + QLatin1Char(' ') +
                  tr("The new profile is stored, but eduroam could not be set up with it; the previous "
                     "profile was not revoked. Press \"Reinstall\" to try again.");
        break;
    case Result::previousKept:
        // No status message is put in front here: the installation itself succeeded, and only the
        // old profile is left over.
        message = tr("The new profile is installed and eduroam works with it, but the previous profile "
                     "could not be revoked. It is listed under \"Other velumi profiles\", where you can "
                     "revoke it.");
        break;
    case Result::withoutProfile:
        message = profileInstallMessage(outcome.status, m_actions.lastProxyFault()) + QLatin1Char(' ') +
                  tr("The previous profile was revoked, so this computer has no eduroam profile now. Press "
                     "\"Install new profile\" to get one once the problem is solved.");
        break;
    case Result::revokedRecordKept:
        // The keyring could not drop the revoked profile, so the card shows it (no longer valid) with
        // "Request new", not "Install new profile".
        message = profileInstallMessage(outcome.status, m_actions.lastProxyFault()) + QLatin1Char(' ') +
                  tr("The previous profile was revoked, so this computer has no eduroam profile now. Press "
                     "\"Request new\" to get one once the problem is solved.");
        break;
    }
    // These three results leave the computer without a connection for the new profile. The other
    // two that get here do not count as failed installations: nothingChanged keeps the old
    // connection and previousKept has a working new one. With withoutProfile, for example,
    // installFailed() goes out first, then the dialog opens, and after it closes the busy state
    // ends and the page reloads.
    if (outcome.result == Result::notInstalled || outcome.result == Result::withoutProfile ||
        outcome.result == Result::revokedRecordKept) {
        emit installFailed();
    }
    auto end = finishAction(std::move(message), std::move(finish));
    co_await std::move(end);
}

QCoro::Task<> ProfileCard::reinstall() {
    if (m_profileStatus == ProfileStatus::None || m_isBusy) {
        co_return;
    }
    const ShownGuard shown(this);
    auto* const dialogs = app()->dialogs();
    // Refused before the busy state is set, so this early return has nothing to undo.
    if (m_profileStatus == ProfileStatus::Invalid) {
        auto dialog = dialogs->showErrorDialog(tr("This profile is no longer valid"));
        co_await std::move(dialog);
        co_return;
    }
    setBusy(true);
    auto finish = endBusyAndReload();
    auto notice =
        dialogs->showInfoDialog(tr("You might need to restart your PC for the changes to take effect."));
    // The installation waits until the user closes the notice; the buttons are already blocked by
    // then.
    co_await std::move(notice);
    if (!shown) {
        co_return;
    }
    // reinstall() is given no progress callback, so the card sets the one step text itself.
    setProgress(ProfileStep::installing);
    auto reinstallation = m_actions.reinstall();
    const auto status = co_await std::move(reinstallation);
    if (!shown) {
        co_return;
    }
    auto end = finishInstallation(status, std::move(finish));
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
    // A yes leaves the card busy, and the closing step below ends that on success and on failure
    // alike.
    if (!co_await std::move(confirmation)) {
        co_return;
    }
    auto finish = endBusyAndReload();
    setProgress(ProfileStep::revoking);
    auto revocation = m_actions.revokeDeviceProfile(m_profile);
    const auto status = co_await std::move(revocation);
    if (!shown) {
        co_return;
    }
    // An empty text makes finishAction() skip its dialog, so a successful revocation goes straight
    // to the reload, while a failed one shows its message first and reloads after it is closed.
    auto end = finishAction(status == ProfileInstallStatus::ok
                                ? QString()
                                : revokeFailureMessage(status, m_actions.lastProxyFault()),
                            std::move(finish));
    co_await std::move(end);
}
