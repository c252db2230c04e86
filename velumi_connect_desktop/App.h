#pragma once

#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/AppTheme.h"
#include "velumi_connect_desktop/Dialogs.h"
#include "velumi_connect_desktop/WindowManager.h"
#include "velumi_connect_desktop/actions/SignInActions.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AccountDataProvider;
struct AppActions;
class ScreenState;
class SystemColorScheme;
Q_MOC_INCLUDE("velumi_connect_desktop/ScreenState.h")
Q_MOC_INCLUDE("velumi_connect_desktop/models/AccountDataProvider.h")
class SignInWindow;
class WebSignInProcess;
class ExternalBrowserSignIn;

// The root of the user interface. It owns what every screen shares (the theme, the dialogs, the
// account data, the window), keeps the stack of screens with the route table, puts the language in effect
// into place and builds the window from qml/Main.qml.
//
// Route table: Route::Login is the login screen (LandingPage), Route::Home the main window (MainPage);
// the first route is Route::Login.
class App : public QObject, public SignInWindows {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("App is created at start-up")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(AppTheme* theme READ theme CONSTANT)
    Q_PROPERTY(Dialogs* dialogs READ dialogs CONSTANT)
    Q_PROPERTY(AccountDataProvider* accountDataProvider READ accountDataProvider CONSTANT)
    Q_PROPERTY(WindowManager* windowManager READ windowManager CONSTANT)
    Q_PROPERTY(bool darkTheme READ isDarkTheme NOTIFY darkThemeChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(Route currentRoute READ currentRoute NOTIFY currentScreenChanged)
    Q_PROPERTY(ScreenState* currentScreen READ currentScreen NOTIFY currentScreenChanged)

public:
    // The screens of the stack; None only while the stack is empty.
    enum class Route { None, Login, Home };
    Q_ENUM(Route)

    struct Options {
        // The stored language code ("locale") and theme mode ("darkmode"); absent follows the system.
        std::optional<QString> storedLanguage;
        std::optional<AppTheme::ThemeMode> storedMode;
        // "velumi " and the version, shown in the caption bar.
        QString versionText;
        // The system's preferred languages, most preferred first.
        QStringList systemLanguages;
        // Ends the program (QCoreApplication::exit when not given).
        std::function<void(int)> exit;
        // The window manager that start-up has set up; App takes it over. A new one when not given.
        WindowManager* windowManager = nullptr;
        // The provisioning service's sign-in and API servers (the build settings when not given).
        QUrl authUri;
        QUrl apiUri;
        // Opens the sign-in in the user's web browser, false when that failed (xdg-open, watched, when
        // not given).
        std::function<bool(const QUrl&)> openInBrowser;
        // How long the sign-in in the web browser waits for the redirect.
        std::chrono::milliseconds browserSignInTimeLimit = std::chrono::minutes(10);
        // The actions layer that start-up has created; one on the process-wide service client when not
        // given.
        std::shared_ptr<AppActions> actions;
    };

    explicit App(Options options, QObject* parent = nullptr);
    ~App() override;

    // Opens the first route and starts its screen, without building the window (what the tests drive).
    void start();
    // Opens the first route and builds the window; the window manager shows it once it is ready, and
    // the first screen starts once it is drawn.
    void run();
    // run() in two steps, for a start-up that has other work to finish in between: build() opens the
    // first route and builds the window, but neither shows it nor starts anything; go() lets the window
    // be shown once it is ready and the first screen start once it is drawn.
    void build();
    void go();

    QString title() const { return QStringLiteral("velumi"); }
    const QString& versionText() const { return m_versionText; }
    AppTheme* theme() const { return m_theme; }
    Dialogs* dialogs() const { return m_dialogs; }
    // The account data of the account page, shared by every screen.
    AccountDataProvider* accountDataProvider() const { return m_accountDataProvider; }
    WindowManager* windowManager() const { return m_windowManager; }
    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    const QUrl& authUri() const { return m_authUri; }
    const QUrl& apiUri() const { return m_apiUri; }
    // The actions that the screens start.
    AppActions& actions() const { return *m_actions; }
    // The embedded web sign-in, whose window runs in a program of its own (velumi-sign-in) while a
    // sign-in is in progress; created on first use.
    WebSignInProcess& signInWindow();
    // The sign-in in the user's own web browser, completed by the URL another start hands over.
    ExternalBrowserSignIn& browserSignIn() const { return *m_browserSignIn; }
    // The windows of the web sign-in (SignInWindows): the embedded one is the window the Login button
    // opens, signInWindow() or the window a test put in its place with useSignInWindow(); the browser
    // one is browserSignIn().
    SignInWindow& embeddedSignInWindow() override;
    SignInWindow& browserSignInWindow() override;
    // Tests: the Login button's sign-in opens `window` instead of the embedded one (nullptr: the
    // embedded one again). The window must outlive its use.
    void useSignInWindow(SignInWindow* window) { m_loginWindowOverride = window; }

    // What another start of the program hands over: a request for the window, and a URL (the
    // browser's sign-in redirect, which also brings the window back to the front).
    void activateWindow();
    void openHandedOverUrl(const QUrl& url);

    // The theme in effect: dark for the dark mode, and in the system mode when the desktop prefers dark.
    bool isDarkTheme() const;
    // The catalogue in effect and its language code ("en" or "de").
    std::shared_ptr<const AppLocalizations> localizations() const { return m_localizations; }
    QString language() const { return m_localizations->localeName(); }

    // Navigation. The screens of the stack are created by the route table; a screen taken off the
    // stack is hidden at once and deleted once the window shows the current screen (its view stays in
    // place while the next view is built), or at once when there is no window.
    Q_INVOKABLE void replace(App::Route route);
    Q_INVOKABLE void removeAllAndPush(App::Route route);
    Route currentRoute() const;
    ScreenState* currentScreen() const;
    // The window shows the current screen's view: the screens taken off the stack go.
    Q_INVOKABLE void currentScreenShown();

    // The "Dark mode" toggle of the caption bar: stores "darkmode" and switches the theme mode.
    Q_INVOKABLE void setDarkMode(bool on);

    // Forgets the sign-in window's web session (cookies, storage), as the app reset needs.
    void clearWebSession();

    // Ends the program with this exit status.
    void exit(int status);

signals:
    void darkThemeChanged();
    void languageChanged();
    void currentScreenChanged();

private:
    struct Entry {
        Route route;
        QPointer<ScreenState> screen;
    };

    void openFirstRoute();
    // Puts the sign-in window at the service client's disposal and starts the current screen; once.
    void startServices();
    ScreenState* createScreen(Route route);
    void setStack(std::vector<Entry> stack);
    void updateLanguage();
    void updateDarkTheme();

    const QString m_versionText;
    const QUrl m_authUri;
    const QUrl m_apiUri;
    const QStringList m_systemLanguages;
    std::function<void(int)> m_exit;
    const std::shared_ptr<AppActions> m_actions;
    AppTheme* const m_theme;
    Dialogs* const m_dialogs;
    AccountDataProvider* const m_accountDataProvider;
    WindowManager* const m_windowManager;
    SystemColorScheme* const m_colorScheme;
    std::shared_ptr<const AppLocalizations> m_localizations;
    bool m_darkTheme = false;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<WebSignInProcess> m_signInWindow;
    ExternalBrowserSignIn* const m_browserSignIn;
    SignInWindow* m_loginWindowOverride = nullptr;
    std::vector<Entry> m_stack;
    // Taken off the stack, hidden, and still shown by the window until the next view is ready.
    std::vector<QPointer<ScreenState>> m_leaving;
    bool m_servicesStarted = false;
};
