#pragma once

#include "velumi_connect_desktop/ScreenState.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <exception>

class AccountActions;
class AccountDataProvider;
Q_MOC_INCLUDE("velumi_connect_desktop/models/AccountDataProvider.h")

// The page "My Account" of the main window: the realm's logo, the account status, the pairwise
// identifier and the profile count, from the App's AccountDataProvider. The page fetches the data when
// it is shown and when the refresh button is pressed; while a fetch runs it shows loading placeholders,
// after a failed one a notice chosen by the failure.
//
// The logo is loaded through the service client's HTTP client (its TLS rules and the proxy route in
// force), from the realm's logoURI or, when the realm has none, from the fallback logo of the build.
class AccountPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are created by the MainPage")
    Q_PROPERTY(AccountDataProvider* provider READ provider CONSTANT)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    Q_PROPERTY(Notice notice READ notice NOTIFY changed)
    Q_PROPERTY(QString proxyFaultMessage READ proxyFaultMessage NOTIFY changed)
    Q_PROPERTY(bool restricted READ isRestricted NOTIFY changed)
    Q_PROPERTY(QString pairwiseId READ pairwiseId NOTIFY changed)
    Q_PROPERTY(qint64 profileCount READ profileCount NOTIFY changed)
    Q_PROPERTY(qint64 maxProfiles READ maxProfiles NOTIFY changed)
    Q_PROPERTY(QUrl logoUri READ logoUri NOTIFY logoChanged)
    Q_PROPERTY(LogoStatus logoStatus READ logoStatus NOTIFY logoChanged)
    Q_PROPERTY(QUrl logoSource READ logoSource NOTIFY logoChanged)

public:
    // What the page's body shows.
    enum class Body { Loading, Notice, Data };
    Q_ENUM(Body)
    // The notice of a failed fetch: an expired sign-in (with the "Login" action), no connection to the
    // service, or any other failure.
    enum class Notice { None, SessionExpired, NoConnection, Error };
    Q_ENUM(Notice)
    enum class LogoStatus { Loading, Ready, Failed };
    Q_ENUM(LogoStatus)

    // The fallback logo of the build (VELUMI_FALLBACK_LOGO_URI).
    static QUrl defaultFallbackLogoUri();

    AccountPage(App& app, AccountActions& actions, QObject* parent = nullptr,
                QUrl fallbackLogoUri = defaultFallbackLogoUri());

    // Schedules the fetch to run right after the page is first drawn.
    void start() override;

    // The refresh button of the header: fetches the data again (also while a fetch runs).
    Q_INVOKABLE void refresh();
    // The "Login" button of the expired-session notice: the login screen replaces the main window.
    Q_INVOKABLE void login();

    AccountDataProvider* provider() const { return m_provider; }
    Body body() const;
    Notice notice() const;
    // With the notice NoConnection: the message naming the proxy when the failure was the proxy's, in
    // the language in effect; empty otherwise.
    QString proxyFaultMessage() const;
    bool isRestricted() const;
    // The pairwise identifier of the ID token, or "null" when it has none.
    QString pairwiseId() const;
    qint64 profileCount() const;
    qint64 maxProfiles() const;

    // The logo shown: the realm's logoURI, or the fallback when the realm has none; empty before data.
    const QUrl& logoUri() const { return m_logoUri; }
    LogoStatus logoStatus() const { return m_logoStatus; }
    // The loaded image as a data: URL for the view (empty unless Ready).
    const QUrl& logoSource() const { return m_logoSource; }

    // The notice for a failure of the fetch.
    static Notice noticeFor(const std::exception_ptr& failure);

signals:
    void changed();
    void logoChanged();

private:
    void onProviderChanged();
    QCoro::Task<> loadLogo(QUrl uri);
    void setLogo(LogoStatus status, QUrl source);

    AccountActions& m_actions;
    AccountDataProvider* const m_provider;
    const QUrl m_fallbackLogoUri;
    bool m_started = false;
    QUrl m_logoUri;
    LogoStatus m_logoStatus = LogoStatus::Loading;
    QUrl m_logoSource;
    quint64 m_logoGeneration = 0;
    std::exception_ptr m_loggedFailure;
};
