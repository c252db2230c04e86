#pragma once

#include "velumi_connect_desktop/ScreenState.h"
#include "velumi_connect_desktop/actions/HomeActions.h"
#include "velumi_connect_desktop/actions/ProfileStatus.h"
#include "velumi_connect_desktop/profilestates/ProfileCard.h"
#include "velumi_connect_desktop/profilestates/ProfileTile.h"
#include "velumi_connect_desktop/subpages/ConnectionCheckPanel.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ConnectionCheckAction;
class DeviceProfileActions;

// The page "Home" of the main window: this device's profile card and one tile for each of the user's
// other profiles, loaded from the service and the keyring.
//
// A load starts when the page is first shown, on refresh() and when the display language changes. Only
// the latest load is bound to the content: while it runs the placeholder is shown, and when it ends the
// page shows either the new card and tiles or an info bar about the failure. A load that succeeds
// replaces the card and the tiles of the one before; one that cannot reach the service keeps them,
// marked as not refreshed, under its info bar; any other failure discards them.
class HomePage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are created by the MainPage")
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(ProfileCard* card READ card NOTIFY contentChanged)
    Q_PROPERTY(QList<QObject*> tiles READ tileObjects NOTIFY contentChanged)
    Q_PROPERTY(InfoSeverity infoSeverity READ infoSeverity NOTIFY contentChanged)
    Q_PROPERTY(QString infoTitle READ infoTitle NOTIFY contentChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY contentChanged)
    Q_PROPERTY(bool infoHasLogin READ infoHasLogin NOTIFY contentChanged)
    Q_PROPERTY(bool notRefreshed READ isNotRefreshed NOTIFY contentChanged)
    Q_PROPERTY(ConnectionCheckPanel* connectionCheck READ connectionCheck CONSTANT)

public:
    // What the content area shows.
    enum class Content {
        Loading, // the placeholder
        Loaded,  // the card, the heading and the tiles
        Failed,  // an info bar about the failure
    };
    Q_ENUM(Content)
    // The failures that the info bar tells apart.
    enum class Failure {
        SessionExpired, // warning, with the "Login" button
        NoConnection,   // warning
        Other,          // error
    };
    // How the info bar shows the failure.
    enum class InfoSeverity { Warning, Error };
    Q_ENUM(InfoSeverity)

    HomePage(App& app, HomeActions& home, DeviceProfileActions& actions,
             const ConnectionCheckAction& connectionCheck, QObject* parent = nullptr);
    ~HomePage() override;

    // Starts the first load.
    void start() override;
    // Discards the card and the tiles with the page.
    void hide() override;

    // Draws the page anew: discards the content and starts a new load. Does nothing once the page is
    // no longer shown.
    Q_INVOKABLE void refresh();
    // The "Login" button of the expired-session info bar: the login screen replaces the main window.
    Q_INVOKABLE void login();

    Content content() const { return m_content; }
    // The failure of the last load, when the content is failed.
    std::optional<Failure> failure() const { return m_failure; }
    // The card and the tiles shown; none while a load runs (those of the load before are kept, out of
    // sight, until it ends).
    ProfileCard* card() const { return m_content == Content::Loaded ? m_card.data() : nullptr; }
    QList<ProfileTile*> tiles() const {
        return m_content == Content::Loaded ? m_tiles : QList<ProfileTile*>();
    }
    // True when the card and the tiles shown are those of an earlier load, because the last one could
    // not reach the service: the info bar stands above them.
    bool isNotRefreshed() const { return m_content == Content::Loaded && m_failure.has_value(); }
    // "Check connection", also offered after a failed installation.
    ConnectionCheckPanel* connectionCheck() const { return m_connectionCheck; }

    // What the last load decided: the stored device profile and its state.
    const std::optional<PFXProfile>& localProfile() const { return m_localProfile; }
    ProfileStatus profileStatus() const { return m_profileStatus; }

signals:
    void contentChanged();

private:
    QList<QObject*> tileObjects() const;
    InfoSeverity infoSeverity() const;
    QString infoTitle() const;
    QString infoText() const;
    bool infoHasLogin() const { return m_failure == Failure::SessionExpired; }

    QCoro::Task<> load();
    // Runs one of the card's flows (for the connection check's fixes).
    QCoro::Task<> cardFlow(QCoro::Task<> (ProfileCard::*flow)());
    void setContent(Content content);
    void discardContent();
    void showProfiles(const QList<Profile>& profiles);

    HomeActions& m_home;
    DeviceProfileActions& m_actions;
    ConnectionCheckPanel* m_connectionCheck;
    Content m_content = Content::Loading;
    std::optional<Failure> m_failure;
    // The proxy's part in the last load's connection failure, if it had one.
    std::optional<ProxyFault> m_proxyFault;
    QPointer<ProfileCard> m_card;
    QList<ProfileTile*> m_tiles;
    std::optional<PFXProfile> m_localProfile;
    ProfileStatus m_profileStatus = ProfileStatus::None;
    ProfileCard::Installation m_installation = ProfileCard::Installation::Unchecked;
    std::optional<QDateTime> m_notBefore;
    // Counts the loads; a load whose number is no longer the latest leaves the page alone.
    quint64 m_loadNumber = 0;
    bool m_started = false;
};
