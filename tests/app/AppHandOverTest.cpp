// One instance per session and the sign-in in the user's web browser: this test program is the running
// instance (the session-bus name of the app id on the test's private bus, an App on the local
// provisioning service whose "browser" is recorded), and later starts are the real velumi-desktop
// executable started as the desktop starts it: with the browser's velumi: redirect, or plain.

#include "AppTestSupport.h"
#include "BrowserSignInWindow.h"
#include "DevServiceFixture.h"
#include "RunTask.h"
#include "platform/ExternalBrowserSignIn.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QUrlQuery>
#include <gtest/gtest.h>

using test::LogWatch;
using test::runTask;
using test::waitForDialog;
using test::waitUntil;

namespace {

const QString appId = QStringLiteral("org.velumi.Connect");
constexpr auto startTimeout = std::chrono::seconds(60);

QString desktopExecutable() {
    return qEnvironmentVariable("VELUMI_BINARY_DIR") +
           QStringLiteral("/velumi_connect_desktop/velumi-desktop");
}

// A later start of the program, as the desktop makes it; waits for its end while this process keeps
// answering on the bus.
struct LaterStart {
    int exitCode = -1;
    bool ended = false;
    QString output;
};

LaterStart startAgain(const QStringList& arguments) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(desktopExecutable(), arguments);
    LaterStart result;
    result.ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, startTimeout);
    if (!result.ended) {
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

QUrl withState(QUrl url, const QString& state) {
    QUrlQuery query(url);
    query.removeQueryItem(QStringLiteral("state"));
    query.addQueryItem(QStringLiteral("state"), state);
    url.setQuery(query);
    return url;
}

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        Api::resetForTesting();
        runTask(SecretStore::removeAll());
        ASSERT_EQ(instance->start(std::nullopt), SingleInstance::Role::first)
            << "the test is the running instance";
    }

    void TearDown() override {
        app.app.reset();
        instance.reset();
        Api::resetForTesting();
    }

    // The running program: an App on the local service, wired to the bus as start-up wires it.
    LandingPage* startApp() {
        App::Options options;
        options.actions = test::programActions();
        options.storedLanguage = QStringLiteral("en");
        options.authUri = QUrl(QString::fromStdString(dev->authUri()));
        options.apiUri = QUrl(QString::fromStdString(dev->apiUri()));
        options.exit = [exits = app.exits](int status) { exits->push_back(status); };
        options.openInBrowser = [this](const QUrl& url) {
            opened << url;
            return browserOpens;
        };
        app.app = std::make_unique<App>(std::move(options));
        QObject::connect(instance.get(), &SingleInstance::activationRequested, app.app.get(),
                         &App::activateWindow);
        QObject::connect(instance.get(), &SingleInstance::urlReceived, app.app.get(),
                         &App::openHandedOverUrl);
        app->start();
        auto* landing = qobject_cast<LandingPage*>(app->currentScreen());
        EXPECT_TRUE(waitUntil([&] { return !landing->isRedirecting(); }, std::chrono::seconds(20)));
        return landing;
    }

    // "Sign in with your web browser", up to the wait for the browser.
    void startBrowserSignIn(LandingPage& landing) {
        const auto before = opened.size();
        landing.loginWithBrowser();
        ASSERT_TRUE(waitUntil([&] { return landing.isWaitingForBrowser(); }));
        ASSERT_EQ(opened.size(), before + 1);
    }

    // What the user's browser does with the authorize URL on the service's page: the redirect.
    QUrl
    browse(test::BrowserSignInWindow::Behaviour behaviour = test::BrowserSignInWindow::Behaviour::signIn) {
        browser.setBehaviour(behaviour);
        return runTask(browser.authenticate(opened.last(), QStringLiteral("velumi")),
                       std::chrono::seconds(30));
    }

    void expectHandedOver(const LaterStart& start) {
        EXPECT_TRUE(start.ended) << "the later start ended";
        EXPECT_EQ(start.exitCode, 0) << start.output.toStdString();
        EXPECT_TRUE(start.output.contains(QStringLiteral("velumi-desktop runs already")))
            << start.output.toStdString();
        // It built its window's parts while it asked the bus, but started nothing of the program.
        EXPECT_FALSE(start.output.contains(QStringLiteral("Starting velumi-desktop")))
            << start.output.toStdString();
    }

    test::DevServiceFixture dev;
    std::unique_ptr<SingleInstance> instance = std::make_unique<SingleInstance>(appId);
    test::BrowserSignInWindow browser;
    QList<QUrl> opened;
    bool browserOpens = true;
    test::AppUnderTest app;
    LogWatch logs;
};

} // namespace

TEST_F(HandOverTest, RedirectHandedOverByALaterStartSignsIn) {
    auto* landing = startApp();
    startBrowserSignIn(*landing);

    // The same authorize request as the embedded window's: PKCE S256, state, nonce, the callback.
    const QUrlQuery authorize(opened.last());
    EXPECT_EQ(opened.last().path(), QStringLiteral("/oauth/authorize"));
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              QStringLiteral("velumi://callback"));
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("state")).size(), 12);
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("nonce")).size(), 12);

    const auto redirect = browse();
    expectHandedOver(startAgain({redirect.toString(QUrl::FullyEncoded)}));
    ASSERT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::accessToken)).has_value());
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::refreshToken)).has_value());
    EXPECT_FALSE(app->browserSignIn().isWaiting());
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
    EXPECT_EQ(logs.records(QStringLiteral("Another start of velumi-desktop hands over a URL")).size(), 1u);
    const auto code = QUrlQuery(redirect).queryItemValue(QStringLiteral("code"));
    for (const auto& log : runTask(LogsProvider::instance().getAll())) {
        EXPECT_FALSE(log.text.value_or(QString()).contains(code)) << "the authorization code is never logged";
        EXPECT_FALSE(log.exception.value_or(QString()).contains(code))
            << "the authorization code is never logged";
    }
}

TEST_F(HandOverTest, RedirectWithAnotherStateIsIgnoredAndTheSignInGoesOnWaiting) {
    auto* landing = startApp();
    startBrowserSignIn(*landing);
    const auto redirect = browse();

    expectHandedOver(startAgain({withState(redirect, QStringLiteral("otherstate12")).toString()}));
    EXPECT_EQ(logs
                  .records(QStringLiteral(
                      "A sign-in URL with another state than the waiting sign-in's was handed over: ignored"))
                  .size(),
              1u);
    EXPECT_TRUE(landing->isWaitingForBrowser()) << "still waiting";
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());

    // The genuine redirect still completes it.
    expectHandedOver(startAgain({redirect.toString()}));
    EXPECT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
}

TEST_F(HandOverTest, ErrorRedirectEndsTheSignInWithTheErrorDialog) {
    auto* landing = startApp();
    startBrowserSignIn(*landing);
    const auto redirect = browse(test::BrowserSignInWindow::Behaviour::deny);
    ASSERT_EQ(QUrlQuery(redirect).queryItemValue(QStringLiteral("error")), QStringLiteral("access_denied"));

    expectHandedOver(startAgain({redirect.toString()}));
    auto* dialog = waitForDialog(*app->dialogs());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Authentication error"));
    EXPECT_TRUE(dialog->body().contains(QStringLiteral("Error during authentication: access_denied")))
        << dialog->body().toStdString();
    EXPECT_FALSE(landing->isWaitingForBrowser());
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
}

TEST_F(HandOverTest, RedirectWhileNoSignInWaitsIsIgnored) {
    startApp();
    QUrl stray(QStringLiteral("velumi://callback"));
    stray.setQuery(QStringLiteral("code=some-code&state=somestate123"));
    expectHandedOver(startAgain({stray.toString()}));
    EXPECT_EQ(
        logs.records(QStringLiteral(
                         "A sign-in URL was handed over, but no sign-in waits for the web browser: ignored"))
            .size(),
        1u);
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
    EXPECT_FALSE(runTask(SecretStore::read(SecretStoreKeys::accessToken)).has_value());
}

TEST_F(HandOverTest, OfTwoRedirectsInARowOnlyTheFirstCounts) {
    auto* landing = startApp();
    startBrowserSignIn(*landing);
    // The user signs in twice in the browser (say, a reload): two codes for the same request.
    const auto first = browse();
    const auto second = browse();
    ASSERT_NE(QUrlQuery(first).queryItemValue("code"), QUrlQuery(second).queryItemValue("code"));

    expectHandedOver(startAgain({first.toString()}));
    expectHandedOver(startAgain({second.toString()}));
    ASSERT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    EXPECT_EQ(
        logs.records(QStringLiteral(
                         "A sign-in URL was handed over, but no sign-in waits for the web browser: ignored"))
            .size(),
        1u);
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
}

TEST_F(HandOverTest, CancelEndsTheWaitAndFailingBrowserShowsTheMissingDependencyDialog) {
    auto* landing = startApp();
    startBrowserSignIn(*landing);
    landing->cancelBrowserSignIn();
    EXPECT_FALSE(landing->isWaitingForBrowser());
    EXPECT_EQ(logs.records(QStringLiteral("User canceled the login process"), LogLevel::INFO).size(), 1u);
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());

    // The embedded window stays the Login button's: the browser choice does not stick.
    EXPECT_FALSE(app->browserSignIn().isWaiting());

    browserOpens = false;
    landing->loginWithBrowser();
    auto* dialog = waitForDialog(*app->dialogs());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->body().contains(QStringLiteral("a dependency is missing")))
        << dialog->body().toStdString();
    EXPECT_FALSE(landing->isWaitingForBrowser());
    const auto logged = logs.records(QStringLiteral("StateError during login"), LogLevel::ERROR);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged.front().exception.value_or(QString()).contains(QStringLiteral("xdg-open")));
}

TEST_F(HandOverTest, PlainLaterStartRaisesTheRunningWindow) {
    startApp();
    app->run();
    auto* window = app->windowManager()->window();
    ASSERT_NE(window, nullptr);
    app->windowManager()->setReadyToShow();
    window->showMinimized();
    ASSERT_TRUE(waitUntil([&] { return window->windowStates().testFlag(Qt::WindowMinimized); }));

    expectHandedOver(startAgain({}));
    EXPECT_TRUE(waitUntil(
        [&] { return !window->windowStates().testFlag(Qt::WindowMinimized) && window->isVisible(); }));
    EXPECT_EQ(logs.records(QStringLiteral("Another start of velumi-desktop asks for the window")).size(), 1u);
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
}

// Without a running instance the start with a URL runs on its own (the URL is ignored) and becomes the
// running instance.
TEST(HandOverAloneTest, StartWithoutRunningInstanceIgnoresTheUrlAndRuns) {
    auto bus = QDBusConnection::sessionBus();
    ASSERT_FALSE(bus.interface()->isServiceRegistered(appId).value());
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(desktopExecutable(), {QStringLiteral("velumi://callback?code=c&state=s")});
    EXPECT_TRUE(waitUntil([&] { return bus.interface()->isServiceRegistered(appId).value(); }, startTimeout))
        << "it holds the name";
    EXPECT_EQ(process.state(), QProcess::Running);

    // It answers the hand-over of a later start.
    SingleInstance later(appId);
    EXPECT_EQ(later.start(std::nullopt), SingleInstance::Role::handedOver);
    EXPECT_EQ(process.state(), QProcess::Running);
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
}
