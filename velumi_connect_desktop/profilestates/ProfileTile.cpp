/*
 * Presents one profile as a tile: formats its dates and runs its rename and revocation as
 * coroutines. The press methods start those flows in the background, and both flows turn back
 * unless m_revokeStatus is Def. revoke() asks for confirmation, calls the service and hands the
 * result to finishAction, with a callback that frees the tile and reloads the page.
 */
#include "velumi_connect_desktop/profilestates/ProfileTile.h"

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"
#include "velumi_connect_desktop/util/ProfileDate.h"

// Base classes are initialised first, so profile.name is read before m_profile takes the profile
// by move.
ProfileTile::ProfileTile(App& app, DeviceProfileActions& actions, Profile profile,
                         std::function<void()> onRefresh, QObject* parent)
    : NamedProfileState(app, profile.name, parent)
    , m_actions(actions)
    , m_profile(std::move(profile))
    , m_onRefresh(std::move(onRefresh)) {
    connect(&app, &App::languageChanged, this, &ProfileTile::datesChanged);
}

QString ProfileTile::createdOn() const {
    return formatProfileDate(m_profile.creationTime, app()->language());
}

QString ProfileTile::validUntil() const {
    return formatProfileDate(m_profile.expirationTime, app()->language());
}

void ProfileTile::setRevokeStatus(CardRevokeStatus status) {
    if (status != m_revokeStatus) {
        m_revokeStatus = status;
        emit revokeStatusChanged();
    }
}

void ProfileTile::pressRename() {
    runInBackground(rename(), QStringLiteral("The rename of a profile failed"));
}

void ProfileTile::pressRevoke() {
    runInBackground(revoke(), QStringLiteral("The revocation of a profile failed"));
}

QCoro::Task<> ProfileTile::rename() {
    if (m_revokeStatus != CardRevokeStatus::Def || !isShown()) {
        co_return;
    }
    // The lambda holds its own copy of the profile and a pointer to the actions instead of this,
    // so it does not depend on the tile's lifetime.
    auto step = pressRenameStep([actions = &m_actions, profile = m_profile](QString name) {
        return actions->renameOtherProfile(profile, std::move(name));
    });
    co_await std::move(step);
}

QCoro::Task<> ProfileTile::revoke() {
    if (m_revokeStatus != CardRevokeStatus::Def) {
        co_return;
    }
    const ShownGuard shown(this);
    const auto setBusy = [this](bool busy) {
        setRevokeStatus(busy ? CardRevokeStatus::Loading : CardRevokeStatus::Def);
    };
    auto confirmation =
        confirmAction(tr("Devices using this profile will lose connection to eduroam."), setBusy);
    if (!co_await std::move(confirmation)) {
        co_return;
    }
    auto revocation = m_actions.revokeOtherProfile(m_profile);
    const auto status = co_await std::move(revocation);
    // The tile may have been hidden during the await, so this test comes before the fault is read
    // and a dialog is opened.
    if (!shown) {
        co_return;
    }
    // An empty message stands for success. Both results are given the same callback, so a failed
    // revocation leads to a reload too.
    auto end = finishAction(status == ProfileInstallStatus::ok
                                ? QString()
                                : revokeFailureMessage(status, m_actions.lastProxyFault()),
                            [setBusy, onRefresh = m_onRefresh] {
                                setBusy(false);
                                onRefresh();
                            });
    co_await std::move(end);
}
