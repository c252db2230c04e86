#pragma once

#include "my_logger/core/CallerLocation.h"
#include "my_logger/models/LogLevel.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_connect_desktop/ScreenState.h"
#include "velumi_connect_desktop/util/CardEditStatus.h"
#include "velumi_connect_desktop/util/ProfileInstallStatus.h"
#include "velumi_connect_desktop/util/ProfileStatus.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class VelumiApiException;

// The card at the top of the home page with this device's own profile (the one stored under
// "user-profile"): its state, name, dates and serial number, the rename, and the four actions on it:
// the first installation, "Request new", "Reinstall" and "Revoke".
//
// The home page creates a fresh card for every load and hides it when it draws itself anew; a flow of a
// card that is no longer shown opens no dialog and changes nothing that is drawn. The flows copy what
// they need when they start, so that they may outlive the card.
class ProfileCard : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page creates its card")
    Q_PROPERTY(QString profileStatus READ profileStatusName CONSTANT)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY nameTextChanged)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT)
    Q_PROPERTY(QString editStatus READ editStatusName NOTIFY editStatusChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString createdOn READ createdOn NOTIFY datesChanged)
    Q_PROPERTY(QString validUntil READ validUntil NOTIFY datesChanged)
    Q_PROPERTY(QString serial READ serial CONSTANT)
    Q_PROPERTY(QString expiryBadge READ expiryBadge NOTIFY datesChanged)

public:
    static constexpr int nameLimit = 20;

    // `profile` is absent exactly when `profileStatus` is none; `onRefresh` reloads the home page.
    ProfileCard(App& app, ProfileStatus profileStatus, std::optional<PFXProfile> profile,
                std::function<void()> onRefresh, QObject* parent = nullptr);

    ProfileStatus profileStatus() const { return m_profileStatus; }
    const std::optional<PFXProfile>& profile() const { return m_profile; }

    // The name box: the profile's name ("n/a" without a profile or name), at most 20 characters.
    const QString& nameText() const { return m_nameText; }
    void setNameText(const QString& text);
    int maxNameLength() const { return nameLimit; }
    CardEditStatus editStatus() const { return m_editStatus; }
    // True while "Request new", "Reinstall" or "Revoke" runs: a progress bar stands for the actions.
    bool isBusy() const { return m_isBusy; }
    // The creation time ("n/a" unless the profile is valid) and the expiry time, in the language in
    // effect; the serial number.
    QString createdOn() const;
    QString validUntil() const;
    QString serial() const;
    // The amber badge beside "Valid" while a valid profile expires within 30 days, as the user's clock
    // and time zone see it ("Expires in 12 days"); empty otherwise.
    QString expiryBadge() const;

    // The buttons, as the view presses them.
    Q_INVOKABLE void pressRename() { rename(); }
    Q_INVOKABLE void pressInstallNewProfile() { installNewProfile(); }
    Q_INVOKABLE void pressRequestNew() { requestNew(); }
    Q_INVOKABLE void pressReinstall() { reinstall(); }
    Q_INVOKABLE void pressRevoke() { revoke(); }

    // The flows of the buttons. They complete when the flow has ended (for the tests).
    // Rename button: in state invalid only the "no longer valid" dialog; def -> editing; editing ->
    // loading, _updateProfileName, its error dialog on failure, then def.
    QCoro::Task<> rename();
    // "Install new profile" (state none): confirmation, _installProfile, its message unless ok, reload.
    QCoro::Task<> installNewProfile();
    // "Request new": busy, _requestNewProfile, its message unless ok, reload. Errors other than service
    // errors end the flow with the progress bar in place.
    QCoro::Task<> requestNew();
    // "Reinstall": the restart notice, then _reinstallProfile; the outcome is not shown.
    QCoro::Task<> reinstall();
    // "Revoke": confirmation, _revokeProfile, reload whatever the outcome.
    QCoro::Task<> revoke();

    // Waits a second, renames the card's profile at the service (and in the keyring); false on failure.
    QCoro::Task<bool> _updateProfileName(QString name);

    // The steps of the flows. They take what they need of the card as arguments, since a flow goes on
    // when its card is discarded meanwhile.
    //
    // Requests a profile named after the operating system, stores it and installs its Wi-Fi connection.
    static QCoro::Task<ProfileInstallStatus> _installProfile();
    // The same, after revoking the card's profile when it is valid.
    static QCoro::Task<ProfileInstallStatus> _requestNewProfile(ProfileStatus profileStatus,
                                                                std::optional<PFXProfile> profile);
    // Installs the Wi-Fi connection of the stored profile again.
    static QCoro::Task<> _reinstallProfile();
    // Waits a second, revokes the profile at the service, which deletes it from the keyring, and starts
    // removing the Wi-Fi connection. Failures are logged.
    static QCoro::Task<> _revokeProfile(std::optional<PFXProfile> profile);

signals:
    void nameTextChanged();
    void editStatusChanged();
    void isBusyChanged();
    void datesChanged();

private:
    QString profileStatusName() const { return memberName(m_profileStatus); }
    QString editStatusName() const { return memberName(m_editStatus); }
    void setEditStatus(CardEditStatus status);
    void setBusy(bool busy);
    // The outcome of a failed service request; the mapping's note is logged at `noteLevel`.
    static ProfileInstallStatus statusFor(const VelumiApiException& error, LogLevel noteLevel,
                                          CallerLocation caller = CallerLocation::current());
    // Removes the Wi-Fi connection and installs the new profile's: ok when the installer answers true.
    static QCoro::Task<ProfileInstallStatus>
    installRequested(PFXProfile profile, CallerLocation caller = CallerLocation::current());

    const ProfileStatus m_profileStatus;
    const std::optional<PFXProfile> m_profile;
    const std::function<void()> m_onRefresh;
    QString m_nameText;
    CardEditStatus m_editStatus = CardEditStatus::def;
    bool m_isBusy = false;
};
