#pragma once

#include "velumi_api_package/Profile.h"
#include "velumi_connect_desktop/ScreenState.h"
#include "velumi_connect_desktop/util/CardEditStatus.h"
#include "velumi_connect_desktop/util/CardRevokeStatus.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// A tile on the home page for one of the user's other profiles (one the service lists that is not this
// device's): its name, dates and serial number, the rename and the revocation at the service. It never
// touches the keyring or the Wi-Fi connection.
//
// The home page creates fresh tiles for every load and hides the old ones; a flow of a tile that is no
// longer shown opens no dialog.
class ProfileTile : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page creates its tiles")
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY nameTextChanged)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT)
    Q_PROPERTY(QString editStatus READ editStatusName NOTIFY editStatusChanged)
    Q_PROPERTY(QString revokeStatus READ revokeStatusName NOTIFY revokeStatusChanged)
    Q_PROPERTY(QString createdOn READ createdOn NOTIFY datesChanged)
    Q_PROPERTY(QString validUntil READ validUntil NOTIFY datesChanged)
    Q_PROPERTY(QString serial READ serial CONSTANT)

public:
    static constexpr int nameLimit = 20;

    // `onRefresh` reloads the home page.
    ProfileTile(App& app, Profile profile, std::function<void()> onRefresh, QObject* parent = nullptr);

    const Profile& profile() const { return m_profile; }

    // The name box: the profile's name, at most 20 characters.
    const QString& nameText() const { return m_nameText; }
    void setNameText(const QString& text);
    int maxNameLength() const { return nameLimit; }
    CardEditStatus editStatus() const { return m_editStatus; }
    CardRevokeStatus revokeStatus() const { return m_revokeStatus; }
    // The creation and expiry times in the language in effect, and the serial number.
    QString createdOn() const;
    QString validUntil() const;
    const QString& serial() const { return m_profile.serial; }

    // The buttons, as the view presses them.
    Q_INVOKABLE void pressRename() { rename(); }
    Q_INVOKABLE void pressRevoke() { revoke(); }

    // Rename button: nothing while a revocation is confirmed or runs; def -> editing; editing ->
    // loading, _updateProfileName, its error dialog on failure, then def. Completes when it has ended.
    QCoro::Task<> rename();
    // "Revoke": confirmation, _revokeProfile, its error dialog on failure, reload.
    QCoro::Task<> revoke();

    // The confirmation of the revocation: true for "Confirm".
    QCoro::Task<bool> askyesno();
    // Waits a second and renames the profile at the service; false on failure.
    QCoro::Task<bool> _updateProfileName(QString name);
    // Waits a second and revokes the profile at the service; false on failure. Takes the profile, since
    // the flow goes on when its tile is discarded meanwhile.
    static QCoro::Task<bool> _revokeProfile(Profile profile);

signals:
    void nameTextChanged();
    void editStatusChanged();
    void revokeStatusChanged();
    void datesChanged();

private:
    QString editStatusName() const { return memberName(m_editStatus); }
    QString revokeStatusName() const { return memberName(m_revokeStatus); }
    void setEditStatus(CardEditStatus status);
    void setRevokeStatus(CardRevokeStatus status);

    const Profile m_profile;
    const std::function<void()> m_onRefresh;
    QString m_nameText;
    CardEditStatus m_editStatus = CardEditStatus::def;
    CardRevokeStatus m_revokeStatus = CardRevokeStatus::def;
};
