#pragma once

#include "velumi_api_package/PFXProfile.h"
#include "velumi_connect_desktop/actions/ProfileInstallStatus.h"
#include "velumi_connect_desktop/actions/ProfileStatus.h"
#include "velumi_connect_desktop/profilestates/NamedProfileState.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class DeviceProfileActions;
enum class ProfileStep;

// The card at the top of the home page with this device's own profile (the one stored under
// "user-profile"): its state, name, dates and serial number, the rename, and the four actions on it:
// the first installation, "Request new", "Reinstall" and "Revoke".
//
// The home page creates a fresh card for every load and hides it when it draws itself anew; a flow of a
// card that is no longer shown opens no dialog and changes nothing that is drawn. The actions behind
// the flows (DeviceProfileActions) copy what they need, so that they may outlive the card.
class ProfileCard : public NamedProfileState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page creates its card")
    Q_PROPERTY(profile_status::ProfileStatus profileStatus READ profileStatus CONSTANT)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString createdOn READ createdOn NOTIFY datesChanged)
    Q_PROPERTY(QString validUntil READ validUntil NOTIFY datesChanged)
    Q_PROPERTY(QString serial READ serial CONSTANT)
    Q_PROPERTY(QString expiryBadge READ expiryBadge NOTIFY datesChanged)
    Q_PROPERTY(Installation installation READ installation NOTIFY installationChanged)
    Q_PROPERTY(bool clockBehind READ clockBehind NOTIFY installationChanged)
    Q_PROPERTY(QString clockMessage READ clockMessage NOTIFY installationChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)

public:
    // What this computer holds of a valid profile, as the home page's load found it.
    enum class Installation {
        Unchecked, // not asked (a card made on its own)
        SetUp,     // NetworkManager holds its eduroam connection with its files
        NotSetUp,  // no such connection (removed, another profile's, files missing): "Reinstall" first
    };
    Q_ENUM(Installation)

    // `profile` is absent exactly when `profileStatus` is none; `onRefresh` reloads the home page.
    ProfileCard(App& app, DeviceProfileActions& actions, ProfileStatus profileStatus,
                std::optional<PFXProfile> profile, std::function<void()> onRefresh,
                QObject* parent = nullptr);

    ProfileStatus profileStatus() const { return m_profileStatus; }
    const std::optional<PFXProfile>& profile() const { return m_profile; }

    // True while one of the four actions runs: a progress bar stands for the buttons, so that none of
    // them can be pressed twice.
    bool isBusy() const { return m_isBusy; }
    // The creation time ("n/a" unless the profile is valid) and the expiry time, in the language in
    // effect; the serial number.
    QString createdOn() const;
    QString validUntil() const;
    QString serial() const;
    // The amber badge beside "Valid" while a valid profile expires within 30 days, as the user's clock
    // and time zone see it ("Expires in 12 days"); empty otherwise.
    QString expiryBadge() const;

    Installation installation() const { return m_installation; }
    // The certificate's validity begins after the computer's present time: its clock is behind.
    bool clockBehind() const { return m_notBefore.has_value(); }
    QString clockMessage() const;
    // Set by the home page's load, before the card is shown. `notBefore`: the certificate's start, when
    // that lies in the future.
    void setInstallation(Installation installation, std::optional<QDateTime> notBefore = std::nullopt);
    // What the running action is doing, for the progress bar; empty when none runs.
    QString progressText() const { return m_progressText; }

    // The buttons, as the view presses them.
    Q_INVOKABLE void pressRename();
    Q_INVOKABLE void pressInstallNewProfile();
    Q_INVOKABLE void pressRequestNew();
    Q_INVOKABLE void pressReinstall();
    Q_INVOKABLE void pressRevoke();

    // The flows of the buttons. They complete when the flow has ended (for the tests). Each failure
    // ends in one dialog; the busy state ends with the flow, and the flows that change the profile
    // reload the page.
    // Rename button: in state invalid only the "no longer valid" dialog; otherwise the shared rename.
    QCoro::Task<> rename();
    // "Install new profile" (state none): confirmation, the installation, its message unless ok, reload.
    QCoro::Task<> installNewProfile();
    // "Request new": the account is read first (a restricted one gets its message and nothing else),
    // then the confirmation (which says when the current profile must be revoked first), the new
    // profile, its message, reload.
    QCoro::Task<> requestNew();
    // "Reinstall": the restart notice, the installation again, its message unless ok.
    QCoro::Task<> reinstall();
    // "Revoke": confirmation, the revocation, its message on failure, reload.
    QCoro::Task<> revoke();

signals:
    void isBusyChanged();
    void datesChanged();
    void installationChanged();
    void progressTextChanged();
    // A first installation, "Request new" or "Reinstall" did not end in an installed connection.
    void installFailed();

private:
    void setBusy(bool busy);
    void setProgress(ProfileStep step);
    // Reports the actions' steps to this card while it lives.
    std::function<void(ProfileStep)> progressReport();
    // After a successful installation: the page reloads and the notice that eduroam now works alone.
    void finishInstalled(std::function<void()> done);
    // The end of the first installation and of the reinstallation: the notice, or the failure's
    // message (and the offer of the connection check).
    QCoro::Task<> finishInstallation(ProfileInstallStatus status, std::function<void()> done);
    // The end of the four actions: the busy state off, then the reload.
    std::function<void()> endBusyAndReload();

    DeviceProfileActions& m_actions;
    const ProfileStatus m_profileStatus;
    const std::optional<PFXProfile> m_profile;
    const std::function<void()> m_onRefresh;
    bool m_isBusy = false;
    Installation m_installation = Installation::Unchecked;
    std::optional<QDateTime> m_notBefore;
    QString m_progressText;
};
