// The login screen's state object against the service client, a private keyring and the local
// provisioning service: the restore on creation and the failure table of the sign-in. (The sign-in
// through the real Qt WebEngine window is in test_app_sign_in; this program never loads Qt WebEngine,
// so that it can show the window's component missing.)

#include "AppTestSupport.h"
#include "BrowserSignInWindow.h"
#include "DevServiceFixture.h"
#include "RunTask.h"
#include "StoredSession.h"
#include "platform/ExternalBrowserSignIn.h"
#include "platform/PlatformException.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "platform/StateError.h"
#include "platform/WebSignInProcess.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/SignInRefusedError.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/actions/SignInFailure.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test::LogWatch;
using test::press;
using test::runTask;
using test::waitForDialog;
using test::waitUntil;

namespace {

// The tests compare these texts as whole strings. The English one is expected twice, as the
// dialog's body and in the table of SignInFailureMessages, so a change of wording in the app has
// to be made here once for both.
const QString missingDependencyEn =
    QStringLiteral("We were unable to start the authentication process because a dependency is missing. "
                   "Please make sure all "
                   "dependencies are installed during the installation or install them manually");
const QString missingDependencyDe =
    QStringLiteral("Der Authentifizierungsprozess konnte nicht gestartet werden, da eine Abhängigkeit fehlt. "
                   "Bitte stellen Sie "
                   "sicher, dass alle Abhängigkeiten während des Installationsprozesses installiert wurden "
                   "oder installieren "
                   "Sie die Abhängigkeit manuell.");

class LandingPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Api is one instance for the process and refuses a second initialisation ("API is
        // already initialized"), so the restore of each test's App needs it reset first.
        Api::resetForTesting();
        // Tokens left in the keyring would take the next test's login screen to the main window
        // instead of leaving it with its Login button.
        runTask(SecretStore::removeAll());
    }

    void TearDown() override {
        // The App goes first, while the browser window it holds a pointer to and the service it
        // talks to still exist; they are members and are destroyed only after TearDown.
        app.app.reset();
        Api::resetForTesting();
    }

    // An App on the local service, showing the login screen.
    LandingPage* startApp(std::optional<QString> language = QStringLiteral("en")) {
        App::Options options;
        options.actions = test::programActions();
        options.storedLanguage = std::move(language);
        options.authUri = QUrl(QString::fromStdString(dev->authUri()));
        options.apiUri = QUrl(QString::fromStdString(dev->apiUri()));
        // A requested exit is recorded with its status instead of ending the test program.
        options.exit = [exits = app.exits](int status) { exits->push_back(status); };
        // On a second call within one test the new App is built before the assignment destroys the
        // old one. Screen and dialog pointers taken from the earlier App are invalid from here on.
        app.app = std::make_unique<App>(std::move(options));
        app->start();
        // Null when the current screen is not a login screen.
        return qobject_cast<LandingPage*>(app->currentScreen());
    }

    // True in two cases: the login screen has been left, or it is still shown and no longer
    // redirecting. A test that cares which of the two happened checks the route or the screen
    // afterwards. The current screen is looked up on each call, so the result follows a replaced
    // login screen.
    bool restoreEnded() {
        auto* landing = qobject_cast<LandingPage*>(app->currentScreen());
        return !landing || !landing->isRedirecting();
    }

    // Needs a started App, and has to be called again after each startApp, since the window is set
    // on that one App. Without this call the App uses its own sign-in window.
    void useBrowser(test::BrowserSignInWindow::Behaviour behaviour) {
        browser.setBehaviour(behaviour);
        app->useSignInWindow(&browser);
    }

    test::DevServiceFixture dev;
    test::BrowserSignInWindow browser;
    test::AppUnderTest app;
    // Constructed with the fixture, before SetUp runs, so it sees the records of the whole test.
    // Tests that loop over languages add a LogWatch of their own for each pass to count only that
    // pass.
    LogWatch logs;
};

} // namespace

TEST_F(LandingPageTest, StoredTokensLeadStraightToTheMainWindow) {
    const auto tokens = dev->mintTokens();
    // Has to come before startApp: the restore reads the keyring as soon as the login screen
    // exists.
    test::storeSession(tokens);

    auto* landing = startApp();
    ASSERT_NE(landing, nullptr);
    EXPECT_TRUE(landing->isRedirecting()) << "the progress bar shows while the restore runs";
    // Waits for the route and not for restoreEnded(), which would also be satisfied by a restore
    // that failed and stayed on the login screen.
    ASSERT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    EXPECT_NE(qobject_cast<MainPage*>(app->currentScreen()), nullptr);
    EXPECT_EQ(logs.records(QStringLiteral("User is authenticated, redirecting to home page"), LogLevel::INFO)
                  .size(),
              1u);
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
}

TEST_F(LandingPageTest, WithoutSessionTheLoginButtonIsOfferedAndNothingIsLogged) {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    // Rules out records of WARNING and above only; an INFO record would not fail the test.
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
}

TEST_F(LandingPageTest, SecondLoginScreenLogsTheFailedRestoreAndStillSignsIn) {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));

    // As after the app reset: a new login screen in the same process.
    app->removeAllAndPush(App::Route::Login);
    // The Api is deliberately not reset here, so the new screen's restore meets the instance that
    // the first one initialised.
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
    const auto failed = logs.records(QStringLiteral("Error in landing page snapshot"), LogLevel::ERROR);
    // A count of one also shows that the first restore did not log this error.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().exception, QStringLiteral("Exception: API is already initialized"));
    EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty()) << "a failed restore shows no dialog";

    useBrowser(test::BrowserSignInWindow::Behaviour::signIn);
    // The screen is fetched again because the login screen made by startApp was removed with the
    // rest of the stack.
    qobject_cast<LandingPage*>(app->currentScreen())->login();
    EXPECT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    // SetUp emptied the keyring and this test stores no session itself, so the token can only come
    // from the sign-in.
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::accessToken)).has_value())
        << "the tokens are stored";
}

TEST_F(LandingPageTest, ClosedSignInWindowIsOnlyLogged) {
    auto* landing = startApp();
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
    useBrowser(test::BrowserSignInWindow::Behaviour::close);
    landing->login();
    // Checked without a wait: the cancellation is expected to be logged by the time login()
    // returns.
    EXPECT_EQ(logs.records(QStringLiteral("User canceled the login process"), LogLevel::INFO).size(), 1u);
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
    EXPECT_EQ(app->currentScreen(), landing);
}

TEST_F(LandingPageTest, MissingBrowserComponentShowsTheMissingDependencyDialog) {
    for (const auto& [language, title, body] :
         {std::tuple{QStringLiteral("en"), QStringLiteral("Authentication error"), missingDependencyEn},
          std::tuple{QStringLiteral("de"), QStringLiteral("Authentifizierungsfehler"),
                     missingDependencyDe}}) {
        // Each pass starts a new App, whose restore has to initialise the Api afresh.
        Api::resetForTesting();
        // Created before startApp and dropped at the end of the pass. The fixture's watch would
        // count two errors in the second pass, this one counts one.
        const LogWatch attempt;
        auto* landing = startApp(language);
        ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));

        // The real sign-in window of the App, in an engine that finds every QML module but QtWebEngine.
        QTemporaryDir imports;
        // Each top-level module directory of the Qt installation is linked into the temporary
        // directory under its own name, except QtWebEngine. The other imports still resolve, so
        // the window fails for that one module.
        const QDir qml(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
        for (const auto& entry : qml.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("QtWebEngine")) {
                QFile::link(qml.filePath(entry), imports.filePath(entry));
            }
        }
        // The temporary directory belongs to this pass and has to exist until the window has tried
        // to load, which is why login() and the dialog checks follow in the same scope.
        app->signInWindow().setImportPaths({imports.path()});

        landing->login();
        auto* dialog = waitForDialog(*app->dialogs());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), title);
        EXPECT_EQ(dialog->body(), body);
        EXPECT_EQ(dialog->buttons(), QStringList{QStringLiteral("Ok")});
        const auto logged = attempt.records(QStringLiteral("StateError during login"), LogLevel::ERROR);
        ASSERT_EQ(logged.size(), 1u);
        // The exception has to name the module, which shows that the load failed for the one left
        // out and not for another import.
        EXPECT_TRUE(logged.front().exception.value_or(QString()).contains(QStringLiteral("QtWebEngine")));
        EXPECT_FALSE(logged.front().stacktrace.value_or(QString()).isEmpty());
        press(*app->dialogs(), QStringLiteral("Ok"));
        EXPECT_EQ(app->currentScreen(), landing) << "the screen stays; Login can be pressed again";
    }
}

// A restore whose renewal cannot pass the stored proxy: the message under Login names the proxy, in the
// display language; the technical cause is logged once.
TEST_F(LandingPageTest, RestoreThroughAFailingProxyNamesIt) {
    quint16 refusingPort = 0;
    {
        QTcpServer vanished;
        ASSERT_TRUE(vanished.listen(QHostAddress::LocalHost, 0));
        refusingPort = vanished.serverPort();
    }
    const QString proxy = QStringLiteral("127.0.0.1:%1").arg(refusingPort);
    Preferences().setBool(Preferences::useProxy, true);
    for (const auto& [language, message] :
         {std::pair{QStringLiteral("en"),
                    QStringLiteral("The proxy server %1 could not be reached. Check the proxy settings.")
                        .arg(proxy)},
          std::pair{QStringLiteral("de"),
                    QStringLiteral("Der Proxy-Server %1 ist nicht erreichbar. Bitte prüfen "
                                   "Sie die Proxy-Einstellungen.")
                        .arg(proxy)}}) {
        SCOPED_TRACE(language.toStdString());
        Api::resetForTesting();
        // The access token expired a minute before it was minted, so the restore cannot simply use
        // it and has to renew it, and that request goes to the proxy.
        const auto tokens = dev->mintTokens({.access = std::chrono::seconds(-60)});
        test::storeSession(tokens);
        // Written in each pass, because the removeAll at the end of the pass clears the proxy
        // along with the tokens. The useProxy preference lies outside the keyring and is set once
        // before the loop.
        runTask(SecretStore::write(
            SecretStoreKeys::proxyConfig,
            QStringLiteral(R"({"address":"127.0.0.1","port":"%1","username":null,"password":null})")
                .arg(refusingPort)));
        const LogWatch attempt;
        auto* landing = startApp(language);
        ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
        EXPECT_EQ(landing->failureMessage(), message);
        const auto logged =
            attempt.records(QStringLiteral("Error in landing page snapshot"), LogLevel::ERROR);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_FALSE(logged.front().exception.value_or(QString()).isEmpty());
        EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
        runTask(SecretStore::removeAll());
    }
    // SetUp clears the keyring but not this preference, so later tests would otherwise run with
    // the proxy switched on.
    Preferences().setBool(Preferences::useProxy, false);
    ProxiedHttpOverrides::resetForTesting();
}

// A sign-in denied at the service: the dialog says what happened and what to do, in the display
// language; the technical text goes to the log, once, and never to the screen.
TEST_F(LandingPageTest, DeniedSignInSaysWhatHappenedOnlyWhileTheScreenIsShown) {
    for (const auto& [language, title, body] :
         {std::tuple{
              QStringLiteral("en"), QStringLiteral("Authentication error"),
              QStringLiteral("The sign-in was cancelled at your institution. Try again, or contact your "
                             "institution's helpdesk if it keeps happening.")},
          std::tuple{QStringLiteral("de"), QStringLiteral("Authentifizierungsfehler"),
                     QStringLiteral("Die Anmeldung wurde bei Ihrer Einrichtung abgebrochen. Versuchen Sie es "
                                    "erneut oder wenden Sie sich an den Helpdesk Ihrer Einrichtung, wenn das "
                                    "wieder vorkommt.")}}) {
        SCOPED_TRACE(language.toStdString());
        Api::resetForTesting();
        const LogWatch attempt;
        auto* landing = startApp(language);
        ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
        // Set after startApp, as each pass has a new App that does not yet know the test window.
        useBrowser(test::BrowserSignInWindow::Behaviour::deny);

        landing->login();
        auto* dialog = waitForDialog(*app->dialogs());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), title);
        EXPECT_EQ(dialog->body(), body);
        EXPECT_FALSE(dialog->body().contains(QStringLiteral("access_denied")));
        const auto logged = attempt.records(QStringLiteral("Error during login"), LogLevel::ERROR);
        ASSERT_EQ(logged.size(), 1u);
        // The service's error code belongs in this record, while the dialog's body above must not
        // contain it.
        EXPECT_EQ(logged.front().exception,
                  QStringLiteral("Exception: Error during authentication: access_denied"));
        EXPECT_FALSE(logged.front().stacktrace.value_or(QString()).isEmpty());
        press(*app->dialogs(), QStringLiteral("Ok"));
        EXPECT_EQ(app->currentScreen(), landing) << "the screen stays; Login can be pressed again";
    }

    // The same failure after the screen has gone: logged, no dialog.
    auto* landing = qobject_cast<LandingPage*>(app->currentScreen());
    // Runs on the App of the last pass, with the window still set to deny. The route changes
    // directly after login(), so the failure arrives when its screen is no longer shown.
    landing->login();
    app->replace(App::Route::Home);
    // The fixture's watch spans the whole test: one error from each of the two language passes and
    // the third from this attempt.
    EXPECT_TRUE(waitUntil([&] { return logs.records(QStringLiteral("Error during login")).size() == 3; }));
    // The condition is never true, so this lets the full 200 ms pass. A dialog that opened shortly
    // after the log record would otherwise be missed by the next check.
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
}

// Each kind of sign-in failure gets a message of its own that says what to do; none shows its
// technical text.
TEST(SignInFailureMessages, EachKindSaysWhatToDo) {
    // The empty text for canceled means there is nothing to tell the user, in line with the closed
    // window that is only logged.
    const std::vector<std::pair<SignInFailureKind, QString>> cases{
        {SignInFailureKind::canceled, QString()},
        {SignInFailureKind::denied,
         QStringLiteral(
             "The sign-in was cancelled at your institution. Try again, or contact your institution's "
             "helpdesk if it keeps happening.")},
        {SignInFailureKind::serviceRefused,
         QStringLiteral("The sign-in service refused the sign-in. Try again later, or contact your "
                        "institution's helpdesk if it keeps happening.")},
        {SignInFailureKind::invalidAnswer,
         QStringLiteral(
             "The sign-in could not be completed because the sign-in service answered unexpectedly. "
             "Please try again.")},
        {SignInFailureKind::browserTimedOut,
         QStringLiteral("The sign-in in the web browser was not completed within 10 minutes. Please sign in "
                        "again.")},
        {SignInFailureKind::missingComponent, missingDependencyEn},
        {SignInFailureKind::noConnection,
         QStringLiteral("Connection to the server failed. Please check your internet connection.")},
        {SignInFailureKind::other, QStringLiteral("The sign-in failed. Please try again.")},
    };
    for (const auto& [kind, text] : cases) {
        EXPECT_EQ(signInFailureMessage(kind), text);
    }
    // With a proxy fault given, the same kind yields the proxy's message, naming its host and
    // port, in place of the general connection text.
    EXPECT_EQ(signInFailureMessage(
                  SignInFailureKind::noConnection,
                  ProxyFault{ProxyFault::Kind::unreachable, QStringLiteral("proxy.example.org:3128")}),
              QStringLiteral("The proxy server proxy.example.org:3128 could not be reached. Check the proxy "
                             "settings."));

    // Taking the error by value as auto keeps its concrete type in the exception pointer, which
    // the classification depends on.
    const auto kindOf = [](auto error) { return signInFailureKindOf(std::make_exception_ptr(error)); };
    // One exception type leads to two kinds: access_denied means the sign-in was denied, while
    // server_error counts as a refusal by the service.
    EXPECT_EQ(kindOf(SignInRefusedError(QStringLiteral("access_denied"))), SignInFailureKind::denied);
    EXPECT_EQ(kindOf(SignInRefusedError(QStringLiteral("server_error"))), SignInFailureKind::serviceRefused);
    EXPECT_EQ(kindOf(PlainException(QStringLiteral("Invalid state parameter"))),
              SignInFailureKind::invalidAnswer);
    // The two PlatformException cases likewise share a type and carry different codes, one for a
    // closed window and one for a sign-in that took too long.
    EXPECT_EQ(kindOf(PlatformException(PlatformException::canceled, QStringLiteral("closed"))),
              SignInFailureKind::canceled);
    EXPECT_EQ(kindOf(PlatformException(ExternalBrowserSignIn::timedOutCode, QStringLiteral("late"))),
              SignInFailureKind::browserTimedOut);
    EXPECT_EQ(kindOf(HttpTransportError(QStringLiteral("Connection refused"))),
              SignInFailureKind::noConnection);
    EXPECT_EQ(kindOf(StateError(QStringLiteral("no QtWebEngine"))), SignInFailureKind::missingComponent);
}
