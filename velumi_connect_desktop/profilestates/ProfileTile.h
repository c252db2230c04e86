#pragma once

#include "velumi_api_package/Profile.h"
#include "velumi_connect_desktop/profilestates/NamedProfileState.h"
#include "velumi_connect_desktop/util/CardRevokeStatus.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class DeviceProfileActions;

// A tile on the home page for one of the user's other profiles (one the service lists that is not this
// device's): its name, dates and serial number, the rename and the revocation at the service. It never
// touches the keyring or the Wi-Fi connection.
//
// The home page creates fresh tiles for every load and hides the old ones; a flow of a tile that is no
// longer shown opens no dialog.
class ProfileTile : public NamedProfileState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page creates its tiles")
    Q_PROPERTY(card_revoke_status::CardRevokeStatus revokeStatus READ revokeStatus NOTIFY revokeStatusChanged)
    Q_PROPERTY(QString createdOn READ createdOn NOTIFY datesChanged)
    Q_PROPERTY(QString validUntil READ validUntil NOTIFY datesChanged)
    Q_PROPERTY(QString serial READ serial CONSTANT)

public:
    // `onRefresh` reloads the home page.
    ProfileTile(App& app, DeviceProfileActions& actions, Profile profile, std::function<void()> onRefresh,
                QObject* parent = nullptr);

    const Profile& profile() const { return m_profile; }

    CardRevokeStatus revokeStatus() const { return m_revokeStatus; }
    // The creation and expiry times in the language in effect, and the serial number.
    QString createdOn() const;
    QString validUntil() const;
    const QString& serial() const { return m_profile.serial; }

    // The buttons, as the view presses them.
    Q_INVOKABLE void pressRename();
    Q_INVOKABLE void pressRevoke();

    // Rename button: nothing while a revocation is confirmed or runs; otherwise the shared rename.
    // Completes when it has ended.
    QCoro::Task<> rename();
    // "Revoke": confirmation, the revocation, its error dialog on failure, reload.
    QCoro::Task<> revoke();

signals:
    void revokeStatusChanged();
    void datesChanged();

private:
    void setRevokeStatus(CardRevokeStatus status);

    DeviceProfileActions& m_actions;
    const Profile m_profile;
    const std::function<void()> m_onRefresh;
    CardRevokeStatus m_revokeStatus = CardRevokeStatus::Def;
};
