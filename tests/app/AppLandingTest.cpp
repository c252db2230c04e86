// The login screen's state object against the service client, a private keyring and the local
// provisioning service: the restore on creation and the failure table of the sign-in. (The sign-in
// through the real Qt WebEngine window is in test_app_sign_in; this program never loads Qt WebEngine,
// so that it can show the window's component missing.)

#include "AppTestSupport.h"
#include "BrowserSignInWindow.h"
#include "DevServiceFixture.h"
#include "RunTask.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test::LogWatch;
using test::press;
using test::runTask;
using test::waitForDialog;
using test::waitUntil;

namespace {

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
        Api::resetForTesting();
        runTask(SecretStore::removeAll());
    }

    void TearDown() override {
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
        options.exit = [exits = app.exits](int status) { exits->push_back(status); };
        app.app = std::make_unique<App>(std::move(options));
        app->start();
        return qobject_cast<LandingPage*>(app->currentScreen());
    }

    bool restoreEnded() {
        auto* landing = qobject_cast<LandingPage*>(app->currentScreen());
        return !landing || !landing->isRedirecting();
    }

    void useBrowser(test::BrowserSignInWindow::Behaviour behaviour) {
        browser.setBehaviour(behaviour);
        app->useSignInWindow(&browser);
    }

    test::DevServiceFixture dev;
    test::BrowserSignInWindow browser;
    test::AppUnderTest app;
    LogWatch logs;
};

} // namespace

TEST_F(LandingPageTest, StoredTokensLeadStraightToTheMainWindow) {
    const auto tokens = dev->mintTokens();
    runTask(SecretStore::write(SecretStoreKeys::accessToken, QString::fromStdString(tokens.accessToken)));
    runTask(SecretStore::write(SecretStoreKeys::refreshToken, QString::fromStdString(tokens.refreshToken)));
    runTask(SecretStore::write(SecretStoreKeys::idToken, QString::fromStdString(tokens.idToken)));

    auto* landing = startApp();
    ASSERT_NE(landing, nullptr);
    EXPECT_TRUE(landing->isRedirecting()) << "the progress bar shows while the restore runs";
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
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
}

TEST_F(LandingPageTest, SecondLoginScreenLogsTheFailedRestoreAndStillSignsIn) {
    startApp();
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));

    // As after the app reset: a new login screen in the same process.
    app->removeAllAndPush(App::Route::Login);
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
    const auto failed = logs.records(QStringLiteral("Error in landing page snapshot"), LogLevel::ERROR);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().exception, QStringLiteral("Exception: API is already initialized"));
    EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty()) << "a failed restore shows no dialog";

    useBrowser(test::BrowserSignInWindow::Behaviour::signIn);
    qobject_cast<LandingPage*>(app->currentScreen())->login();
    EXPECT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::accessToken)).has_value())
        << "the tokens are stored";
}

TEST_F(LandingPageTest, ClosedSignInWindowIsOnlyLogged) {
    auto* landing = startApp();
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
    useBrowser(test::BrowserSignInWindow::Behaviour::close);
    landing->login();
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
        Api::resetForTesting();
        const LogWatch attempt;
        auto* landing = startApp(language);
        ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));

        // The real sign-in window of the App, in an engine that finds every QML module but QtWebEngine.
        QTemporaryDir imports;
        const QDir qml(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
        for (const auto& entry : qml.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("QtWebEngine")) {
                QFile::link(qml.filePath(entry), imports.filePath(entry));
            }
        }
        app->signInWindow();
        app->engine()->setImportPathList({imports.path()});

        landing->login();
        auto* dialog = waitForDialog(*app->dialogs());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), title);
        EXPECT_EQ(dialog->body(), body);
        EXPECT_EQ(dialog->buttons(), QStringList{QStringLiteral("Ok")});
        const auto logged = attempt.records(QStringLiteral("StateError during login"), LogLevel::ERROR);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_TRUE(logged.front().exception.value_or(QString()).contains(QStringLiteral("QtWebEngine")));
        EXPECT_FALSE(logged.front().stacktrace.value_or(QString()).isEmpty());
        press(*app->dialogs(), QStringLiteral("Ok"));
        EXPECT_EQ(app->currentScreen(), landing) << "the screen stays; Login can be pressed again";
    }
}

TEST_F(LandingPageTest, OtherSignInFailureShowsItsTextOnlyWhileTheScreenIsShown) {
    auto* landing = startApp();
    ASSERT_TRUE(waitUntil([&] { return restoreEnded(); }, std::chrono::seconds(20)));
    useBrowser(test::BrowserSignInWindow::Behaviour::deny);

    landing->login();
    auto* dialog = waitForDialog(*app->dialogs());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Authentication error"));
    EXPECT_TRUE(
        dialog->body().startsWith(QStringLiteral("Exception: Error during authentication: access_denied")))
        << dialog->body().toStdString();
    const auto logged = logs.records(QStringLiteral("Error during login"), LogLevel::ERROR);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.front().exception, dialog->body());
    press(*app->dialogs(), QStringLiteral("Ok"));

    // The same failure after the screen has gone: logged, no dialog.
    landing->login();
    app->replace(App::Route::Home);
    EXPECT_TRUE(waitUntil([&] { return logs.records(QStringLiteral("Error during login")).size() == 2; }));
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
}
