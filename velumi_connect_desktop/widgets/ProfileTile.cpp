/*
 * Drives the rename and the revocation of one listed profile and gives the view the name, dates
 * and states to draw. Both flows are coroutines that set a loading state before their first wait,
 * run a request step that answers true or false, and show an error dialog on false. The tile may
 * be hidden while a flow waits, so after a wait the ShownGuard is asked before a dialog opens or a
 * state changes. The two states also keep a second press from starting the same request again, and
 * a revocation under way blocks the rename.
 */
#include "velumi_connect_desktop/widgets/ProfileTile.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/util/FixedWait.h"
#include "velumi_connect_desktop/util/ProfileDate.h"

#include <chrono>

namespace {

// Logs a failure of a request about the profile: service errors and other errors with their own text.
void logFailure(const std::exception_ptr& failure, const QString& apiErrorText, const QString& otherErrorText,
                CallerLocation caller = CallerLocation::current()) {
    // Holds unless the rethrow below proves the failure to be a service error; the empty catch-all
    // keeps this text for everything else.
    QString text = otherErrorText;
    try {
        std::rethrow_exception(failure);
    } catch (const VelumiApiException&) {
        text = apiErrorText;
    } catch (...) {
    }
    MyLogger::log(failure, text, LogLevel::ERROR, StackTrace::current(), caller);
}

} // namespace

// The name box is filled from m_profile, since the parameter has been moved from by then; this
// relies on m_profile being declared before m_nameText. A name of 25 characters shows as its first
// 20.
ProfileTile::ProfileTile(App& app, Profile profile, std::function<void()> onRefresh, QObject* parent)
    : ScreenState(app, parent)
    , m_profile(std::move(profile))
    , m_onRefresh(std::move(onRefresh))
    , m_nameText(m_profile.name.left(nameLimit)) {
    // The dates are formatted at each read, so a new language only needs this signal to make the
    // view read them again.
    connect(&app, &App::languageChanged, this, &ProfileTile::datesChanged);
}

// Cuts before comparing: text that differs from the current name only after the 20th character
// changes nothing and emits no signal.
void ProfileTile::setNameText(const QString& text) {
    const auto limited = text.left(nameLimit);
    if (limited != m_nameText) {
        m_nameText = limited;
        emit nameTextChanged();
    }
}

QString ProfileTile::createdOn() const {
    return formatProfileDate(m_profile.creationTime, app()->language());
}

QString ProfileTile::validUntil() const {
    return formatProfileDate(m_profile.expirationTime, app()->language());
}

void ProfileTile::setEditStatus(CardEditStatus status) {
    if (status != m_editStatus) {
        m_editStatus = status;
        emit editStatusChanged();
    }
}

void ProfileTile::setRevokeStatus(CardRevokeStatus status) {
    if (status != m_revokeStatus) {
        m_revokeStatus = status;
        emit revokeStatusChanged();
    }
}

QCoro::Task<> ProfileTile::rename() {
    const ShownGuard shown(this);
    if (m_revokeStatus != CardRevokeStatus::def || !shown) {
        co_return;
    }
    if (m_editStatus == CardEditStatus::def) {
        setEditStatus(CardEditStatus::editing);
        co_return;
    }
    // Only loading is left here, so a press while a rename runs does nothing.
    if (m_editStatus != CardEditStatus::editing) {
        co_return;
    }
    auto* const dialogs = app()->dialogs();
    setEditStatus(CardEditStatus::loading);
    // The name is passed by value, so edits in the box during the request do not change what is
    // sent.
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
    // Asked again because the tile may have been hidden during the request or while the error
    // dialog was open. After a failure the box keeps the name as entered.
    if (shown) {
        setEditStatus(CardEditStatus::def);
    }
}

QCoro::Task<> ProfileTile::revoke() {
    if (m_revokeStatus != CardRevokeStatus::def) {
        co_return;
    }
    const ShownGuard shown(this);
    auto* const dialogs = app()->dialogs();
    // The callback and the profile are copied into the coroutine's frame, so the rest of the flow
    // needs no member of a tile that may be gone.
    const auto onRefresh = m_onRefresh;
    const auto profile = m_profile;
    // Set before the question is asked, so that neither a rename nor a second revocation can start
    // while the confirmation is open. Declining it sets the state back to def.
    setRevokeStatus(CardRevokeStatus::loading);
    auto confirmation = askyesno();
    if (!co_await std::move(confirmation)) {
        if (shown) {
            setRevokeStatus(CardRevokeStatus::def);
        }
        co_return;
    }
    auto revocation = _revokeProfile(profile);
    // After a success the reload runs even if the tile is hidden by now; after a failure it runs
    // only if the tile was still shown when the answer came, once the dialog is closed.
    if (!co_await std::move(revocation)) {
        if (!shown) {
            co_return;
        }
        auto dialog =
            dialogs->showErrorDialog(tr("The server couldn't complete the request please try again later"));
        co_await std::move(dialog);
    }
    // The revoke status stays loading: the reload replaces the tile.
    onRefresh();
}

QCoro::Task<bool> ProfileTile::askyesno() {
    auto confirmation =
        app()->dialogs()->askyesno(tr("Devices using this profile will lose connection to eduroam."));
    co_return co_await std::move(confirmation);
}

QCoro::Task<bool> ProfileTile::_updateProfileName(QString name) {
    // m_profile is const, so setName works on this copy, which also outlives the tile during the
    // waits; the tile's own profile keeps its old name.
    auto profile = m_profile;
    auto wait = fixedWait();
    co_await std::move(wait);
    MyLogger::info(QStringLiteral("Updating profile name for ") + profile.serial + QStringLiteral(" to ") +
                   name);
    // Every exception of the request ends up here and becomes false, so rename() has only the
    // result to test.
    std::exception_ptr failure;
    try {
        auto rename = profile.setName(name);
        co_await std::move(rename);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(failure, QStringLiteral("Velumi API error while updating profile name"),
                   QStringLiteral("Error while updating profile name"));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ProfileTile::_revokeProfile(Profile profile) {
    auto wait = fixedWait();
    co_await std::move(wait);
    MyLogger::info(QStringLiteral("Revoking profile ") + profile.serial);
    std::exception_ptr failure;
    try {
        auto revocation = profile.revoke();
        co_await std::move(revocation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(failure, QStringLiteral("Velumi API error while revoking profile"),
                   QStringLiteral("Error while revoking profile"));
        co_return false;
    }
    co_return true;
}
