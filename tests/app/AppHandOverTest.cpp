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

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using test::LogWatch;
using test::runTask;
using test::waitForDialog;
using test::waitUntil;

namespace {

// The test process claims this bus name and the real executable asks for the same one; were the
// two to differ, a later start would find no running instance and would run on its own.
const QString appId = QStringLiteral("org.velumi.Connect");
// Bounds the two waits on a real child process: for a later start to end, and for a lone start to
// claim the bus name.
constexpr auto startTimeout = std::chrono::seconds(60);

// VELUMI_BINARY_DIR must be set for the run. Unset, it yields an empty prefix, the path begins at
// the file system root, and no start succeeds.
QString desktopExecutable() {
    return qEnvironmentVariable("VELUMI_BINARY_DIR") +
           QStringLiteral("/velumi_connect_desktop/velumi-desktop");
}

// A later start of the program, as the desktop makes it; waits for its end while this process keeps
// answering on the bus.
struct LaterStart {
    int exitCode = -1;
    // Stays false when the start had to be killed after startTimeout. True means only that no
    // process is running, so the output is what shows that the program really ran.
    bool ended = false;
    QString output;
};

// Starts the real executable as the desktop would, its output merged.
void startDesktop(QProcess& process, const QStringList& arguments) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(desktopExecutable(), arguments);
}

LaterStart startAgain(const QStringList& arguments) {
    QProcess process;
    startDesktop(process, arguments);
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

// A hand-over straight over the bus, as any program of the session can make it: Open with these URIs,
// from a connection of its own, while this process goes on answering.
bool callOpen(const QStringList& uris) {
    auto other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-program"));
    auto call =
        QDBusMessage::createMethodCall(appId, SingleInstance::objectPath(appId),
                                       QStringLiteral("org.freedesktop.Application"), QStringLiteral("Open"));
    call << uris << QVariantMap();
    const QDBusPendingCall pending = other.asyncCall(call, 120000);
    const bool answered = waitUntil([&] { return pending.isFinished(); }, std::chrono::seconds(120));
    QDBusConnection::disconnectFromBus(QStringLiteral("other-program"));
    return answered && !pending.isError();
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
        // The Api instance and the secret store outlive a single test, so both are emptied first;
        // a token left behind would let the App restore a session and skip the login screen.
        Api::resetForTesting();
        runTask(SecretStore::removeAll());
        // Must come before any later start: whoever holds the name is the running instance, and a
        // later start that found it free would take that role itself.
        ASSERT_EQ(instance->start(std::nullopt), SingleInstance::Role::first)
            << "the test is the running instance";
    }

    void TearDown() override {
        // The App goes before the instance whose signals are connected to it. Dropping the
        // instance then matters for the next test, whose SetUp requires Role::first for the same
        // name in this same process.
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
        options.browserSignInTimeLimit = timeLimit;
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
        // Counting from the earlier size proves that this call opened exactly one URL, so
        // opened.last() is the request of this sign-in. A failed ASSERT leaves only this helper;
        // the calling test goes on.
        const auto before = opened.size();
        landing.loginWithBrowser();
        ASSERT_TRUE(waitUntil([&] { return landing.isWaitingForBrowser(); }));
        ASSERT_EQ(opened.size(), before + 1);
    }

    // What the user's browser does with the authorize URL on the service's page: the redirect.
    QUrl
    browse(test::BrowserSignInWindow::Behaviour behaviour = test::BrowserSignInWindow::Behaviour::signIn) {
        browser.setBehaviour(behaviour);
        // Only fetches the redirect and returns it. The App learns nothing of it until a test
        // passes it to startAgain, which lets tests alter it, repeat it or hold it back.
        return runTask(browser.authenticate(opened.last(), QStringLiteral("velumi")),
                       std::chrono::seconds(30));
    }

    // The three conditions belong together: an ended process with exit code 0 could also have run
    // by itself, so the output must hold the hand-over line and must lack the line of a full
    // start.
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
    std::chrono::milliseconds timeLimit = std::chrono::minutes(10);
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
    // The made-up states in the other tests are also 12 characters long, so they can be told apart
    // from a real one only by content, not by length.
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("state")).size(), 12);
    EXPECT_EQ(authorize.queryItemValue(QStringLiteral("nonce")).size(), 12);

    const auto redirect = browse();
    expectHandedOver(startAgain({redirect.toString(QUrl::FullyEncoded)}));
    // The later start ends once the URL is handed over; the route changes to Home only afterwards
    // in this process, hence the separate wait.
    ASSERT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::accessToken)).has_value());
    EXPECT_TRUE(runTask(SecretStore::read(SecretStoreKeys::refreshToken)).has_value());
    EXPECT_FALSE(app->browserSignIn().isWaiting());
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
    EXPECT_EQ(logs.records(QStringLiteral("Another start of velumi-desktop hands over a URL")).size(), 1u);
    const auto code = QUrlQuery(redirect).queryItemValue(QStringLiteral("code"));
    // Goes through every stored record, with both message and exception text, since the redirect
    // URL passes through two processes and several steps that log.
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

    // The code in this URL is genuine and only the state differs, so the state alone must cause
    // the rejection.
    expectHandedOver(startAgain({withState(redirect, QStringLiteral("otherstate12")).toString()}));
    EXPECT_EQ(logs
                  .records(QStringLiteral(
                      "A sign-in URL with another state than the waiting sign-in's was handed over: ignored"))
                  .size(),
              1u);
    // A foreign redirect must not end the wait or open a dialog; otherwise any stray velumi: URL
    // could break off a sign-in that the user is still completing.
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
    EXPECT_EQ(dialog->body(), QStringLiteral("The sign-in was cancelled at your institution. Try again, or "
                                             "contact your institution's helpdesk if it keeps happening."));
    const auto logged = logs.records(QStringLiteral("Error during login"), LogLevel::ERROR);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged.front().exception.value_or(QString()).contains(
        QStringLiteral("Error during authentication: access_denied")));
    EXPECT_FALSE(landing->isWaitingForBrowser());
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
}

TEST_F(HandOverTest, RedirectWhileNoSignInWaitsIsIgnored) {
    startApp();
    QUrl stray(QStringLiteral("velumi://callback"));
    // Both parameters are present, so the URL is not turned away for being incomplete; what is
    // missing is a waiting sign-in.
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
    // Different codes make sure that the second hand-over is a new redirect and not a repetition
    // of the first.
    ASSERT_NE(QUrlQuery(first).queryItemValue("code"), QUrlQuery(second).queryItemValue("code"));

    expectHandedOver(startAgain({first.toString()}));
    // The first redirect has already ended the wait, so this one meets the same "no sign-in waits"
    // rule as a stray URL, and the sign-in under way completes undisturbed.
    expectHandedOver(startAgain({second.toString()}));
    ASSERT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    EXPECT_EQ(
        logs.records(QStringLiteral(
                         "A sign-in URL was handed over, but no sign-in waits for the web browser: ignored"))
            .size(),
        1u);
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
}

TEST_F(HandOverTest, CancelEndsTheWait) {
    auto* landing = startApp();
    startBrowserSignIn(*landing);
    landing->cancelBrowserSignIn();
    EXPECT_FALSE(landing->isWaitingForBrowser());
    EXPECT_EQ(logs.records(QStringLiteral("User canceled the login process"), LogLevel::INFO).size(), 1u);
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());

    // The embedded window stays the Login button's: the browser choice does not stick.
    EXPECT_FALSE(app->browserSignIn().isWaiting());
}

// A browser that cannot be started: the wait shows the address to open in any browser, with "Copy
// link", and the redirect from there still signs in. The cause is logged once.
TEST_F(HandOverTest, FailingBrowserShowsTheAddressAndTheRedirectStillSignsIn) {
    auto* landing = startApp();
    browserOpens = false;
    startBrowserSignIn(*landing);
    EXPECT_TRUE(landing->browserFailed());
    EXPECT_EQ(landing->signInAddress(), opened.last().toString(QUrl::FullyEncoded));
    landing->copySignInAddress();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), opened.last().toString(QUrl::FullyEncoded));
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty()) << "no dialog: the wait says it";
    const auto logged =
        logs.records(QStringLiteral("The web browser could not be started for the sign-in"), LogLevel::ERROR);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged.front().exception.value_or(QString()).contains(QStringLiteral("could not be opened")));

    // The user opens the copied address in another browser.
    const auto redirect = browse();
    expectHandedOver(startAgain({redirect.toString(QUrl::FullyEncoded)}));
    ASSERT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
    EXPECT_FALSE(app->browserSignIn().isWaiting());
}

// Without a redirect the wait ends after its time limit, with a message under Login.
TEST_F(HandOverTest, WaitWithoutRedirectEndsAfterTheTimeLimit) {
    timeLimit = std::chrono::milliseconds(500);
    auto* landing = startApp();
    startBrowserSignIn(*landing);
    // The message comes once the sign-in's failure has reached the login screen.
    ASSERT_TRUE(waitUntil([&] { return !landing->failureMessage().isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(landing->isWaitingForBrowser());
    EXPECT_EQ(
        landing->failureMessage(),
        QStringLiteral("The sign-in in the web browser was not completed within 10 minutes. Please sign in "
                       "again."));
    const auto logged = logs.records(QStringLiteral("PlatformException during login"), LogLevel::ERROR);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged.front().exception.value_or(QString()).contains(QStringLiteral("TIMEOUT")));
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());

    // A redirect that comes later is ignored.
    const auto redirect = browse();
    expectHandedOver(startAgain({redirect.toString()}));
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
}

// A flood of hand-overs straight over the bus: only the first URL of a call counts, a URL over 8 KiB
// is refused, refusals are logged once a minute, without the URL, and only the accepted redirect brings
// the window forward (the case that signs in comes last). One call with a million URLs used to keep
// the UI thread busy for most of a minute and grow the log database by hundreds of MB.
TEST_F(HandOverTest, FloodsOfHandOversDoNotReachTheLogOrTheSignIn) {
    enum class Outcome { signsIn, keepsWaiting };
    struct Case {
        const char* name;
        std::function<QList<QStringList>(const QString& redirect)> calls;
        Outcome outcome;
        const char* logged; // the one record the flood leaves
    };
    const QString stray = QStringLiteral("velumi://callback?code=stray-code&state=otherstate12");
    const Case cases[] = {
        {"the redirect after a stray URL in the same call",
         [&](const QString& redirect) {
             return QList<QStringList>{{stray, redirect}};
         },
         Outcome::keepsWaiting,
         "A sign-in URL with another state than the waiting sign-in's was handed over: ignored"},
        {"the redirect made longer than 8 KiB",
         [&](const QString& redirect) {
             return QList<QStringList>{
                 {redirect + QStringLiteral("&pad=") + QString(8192, QLatin1Char('a'))}};
         },
         Outcome::keepsWaiting, "A hand-over without a URL, or with one longer than 8192 bytes, was refused"},
        {"a call without a URL", [&](const QString&) { return QList<QStringList>{{}}; },
         Outcome::keepsWaiting, "A hand-over without a URL, or with one longer than 8192 bytes, was refused"},
        {"three hundred calls with stray URLs",
         [&](const QString&) { return QList<QStringList>(300, QStringList{stray}); }, Outcome::keepsWaiting,
         "A sign-in URL with another state than the waiting sign-in's was handed over: ignored"},
        {"one call with a million URLs, the redirect first",
         [&](const QString& redirect) {
             QStringList uris{redirect};
             for (int i = 1; i < 1000000; ++i) {
                 uris << stray;
             }
             return QList<QStringList>{uris};
         },
         Outcome::signsIn, "A hand-over of more than one URL: only the first is looked at"},
    };
    auto* landing = startApp();
    app->run();
    auto* window = app->windowManager()->window();
    ASSERT_NE(window, nullptr);
    app->windowManager()->setReadyToShow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy received(instance.get(), &SingleInstance::urlReceived);
        const LogWatch caseLogs;
        if (!landing->isWaitingForBrowser()) {
            startBrowserSignIn(*landing);
        }
        const QString redirect = browse().toString(QUrl::FullyEncoded);
        window->showMinimized();
        ASSERT_TRUE(waitUntil([&] { return window->windowStates().testFlag(Qt::WindowMinimized); }));

        const auto calls = c.calls(redirect);
        for (const auto& uris : calls) {
            ASSERT_TRUE(callOpen(uris));
        }
        EXPECT_LE(received.count(), calls.count()) << "one URL per call at most";
        if (c.outcome == Outcome::signsIn) {
            ASSERT_TRUE(
                waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
            EXPECT_TRUE(waitUntil([&] { return !window->windowStates().testFlag(Qt::WindowMinimized); }))
                << "the accepted sign-in brings the window forward";
        } else {
            EXPECT_TRUE(landing->isWaitingForBrowser()) << "the sign-in still waits";
            EXPECT_EQ(app->currentRoute(), App::Route::Login);
            EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowMinimized))
                << "a refused hand-over does not bring the window forward";
        }
        // Once a minute: the case's flood leaves one record, or none when an earlier case left it.
        EXPECT_LE(caseLogs.recordsAfterSettling(QString::fromLatin1(c.logged)).size(), 1u);
        const auto all = caseLogs.atLeast(LogLevel::ALL);
        EXPECT_LE(all.size(), 20u) << "a flood leaves a few records, not one per URL";
        for (const auto& log : all) {
            const QString text = log.text.value_or(QString()) + log.exception.value_or(QString());
            EXPECT_FALSE(text.contains(QStringLiteral("velumi:")) ||
                         text.contains(QStringLiteral("stray-code")))
                << "no URL in the log: " << text.toStdString();
        }
    }
    for (const auto& c : cases) {
        EXPECT_EQ(logs.records(QString::fromLatin1(c.logged)).size(), 1u) << c.logged;
    }
}

TEST_F(HandOverTest, PlainLaterStartRaisesTheRunningWindow) {
    startApp();
    app->run();
    auto* window = app->windowManager()->window();
    ASSERT_NE(window, nullptr);
    app->windowManager()->setReadyToShow();
    window->showMinimized();
    // The minimized state must really be reached first, or the check after the later start could
    // pass without the window having been raised.
    ASSERT_TRUE(waitUntil([&] { return window->windowStates().testFlag(Qt::WindowMinimized); }));

    expectHandedOver(startAgain({}));
    EXPECT_TRUE(waitUntil(
        [&] { return !window->windowStates().testFlag(Qt::WindowMinimized) && window->isVisible(); }));
    EXPECT_EQ(logs.records(QStringLiteral("Another start of velumi-desktop asks for the window")).size(), 1u);
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
}

// The opener the program uses: xdg-open, watched. A stand-in that exits with an error, as xdg-open does
// when it finds no browser, is reported with its status and message; one that opens is not.
TEST(DefaultBrowserOpener, XdgOpenExitingWithAnErrorIsReported) {
    QTemporaryDir bin;
    const auto standIn = [&](const QByteArray& body) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    const QUrl url(QStringLiteral("https://localhost:47441/oauth/authorize?state=abc&scope=a+b"));

    standIn("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 1\n");
    std::optional<QString> cause;
    ExternalBrowserSignIn::openInDefaultBrowser(url, [&](const QString& failure) { cause = failure; });
    EXPECT_TRUE(waitUntil([&] { return cause.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(cause.value_or(QString()).contains(QStringLiteral("status 1")));
    EXPECT_TRUE(cause.value_or(QString()).contains(QStringLiteral("no method available")));

    standIn("printf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n");
    std::optional<QString> none;
    ExternalBrowserSignIn::openInDefaultBrowser(url, [&](const QString& failure) { none = failure; });
    QFile opened(bin.filePath(QStringLiteral("opened")));
    EXPECT_TRUE(waitUntil([&] { return opened.exists(); }, std::chrono::seconds(10)));
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(none, std::nullopt);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), url.toString(QUrl::FullyEncoded))
        << "the address, unchanged";
    qputenv("PATH", path);
}

// Without a running instance the start with a URL runs on its own (the URL is ignored) and becomes the
// running instance.
TEST(HandOverAloneTest, StartWithoutRunningInstanceIgnoresTheUrlAndRuns) {
    auto bus = QDBusConnection::sessionBus();
    // Also confirms that the tests before this one in the same process have given the name back.
    ASSERT_FALSE(bus.interface()->isServiceRegistered(appId).value());
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(desktopExecutable(), {QStringLiteral("velumi://callback?code=c&state=s")});
    // The name is the sign that start-up got far enough; the process is expected to stay alive
    // after it, unlike a start that hands over.
    EXPECT_TRUE(waitUntil([&] { return bus.interface()->isServiceRegistered(appId).value(); }, startTimeout))
        << "it holds the name";
    EXPECT_EQ(process.state(), QProcess::Running);

    // It answers the hand-over of a later start.
    SingleInstance later(appId);
    // Here the roles are swapped: the test is the later start and the child must answer it,
    // without ending because of it.
    EXPECT_EQ(later.start(std::nullopt), SingleInstance::Role::handedOver);
    EXPECT_EQ(process.state(), QProcess::Running);
    process.terminate();
    // Asks for an orderly end and kills after 20 seconds, so no child is left holding the name.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Another program holds the name (a squatter on the session bus): a start neither ends quietly nor
// hands it the sign-in URL, but runs on its own without the name and logs that.
TEST(HandOverSquatterTest, AStartDoesNotHandOverToAnotherProgramHoldingTheName) {
    auto bus = QDBusConnection::sessionBus();
    ASSERT_FALSE(bus.interface()->isServiceRegistered(appId).value());
    QTemporaryDir dir;
    const QString calls = dir.filePath(QStringLiteral("calls"));
    QProcess squatter;
    squatter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    squatter.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
calls = sys.argv[1]
class Application(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Application", in_signature="a{sv}")
    def Activate(self, data):
        open(calls, "a").write("Activate\n")
    @dbus.service.method("org.freedesktop.Application", in_signature="asa{sv}")
    def Open(self, uris, data):
        open(calls, "a").write("Open " + " ".join(uris) + "\n")
Application(bus, "/org/velumi/Connect")
name = dbus.service.BusName("org.velumi.Connect", bus)
print("owning", flush=True)
GLib.MainLoop().run()
)PY"),
                                                        calls});
    ASSERT_TRUE(squatter.waitForReadyRead(20000)) << "the squatter holds the name";
    ASSERT_TRUE(bus.interface()->isServiceRegistered(appId).value());

    const QStringList starts[] = {{}, {QStringLiteral("velumi://callback?code=the-code&state=somestate123")}};
    for (const auto& arguments : starts) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        startDesktop(process, arguments);
        QString output;
        const bool toldSo = waitUntil(
            [&] {
                output += QString::fromLocal8Bit(process.readAll());
                return output.contains(QStringLiteral("is held by another program"));
            },
            startTimeout);
        EXPECT_TRUE(toldSo) << output.toStdString();
        EXPECT_TRUE(waitUntil(
            [&] {
                output += QString::fromLocal8Bit(process.readAll());
                return output.contains(QStringLiteral("Starting velumi-desktop"));
            },
            startTimeout))
            << "it runs on its own: " << output.toStdString();
        EXPECT_EQ(process.state(), QProcess::Running);
        EXPECT_FALSE(output.contains(QStringLiteral("runs already"))) << output.toStdString();
        process.terminate();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    QFile recorded(calls);
    EXPECT_FALSE(recorded.exists()) << "the squatter got: "
                                    << (recorded.open(QIODevice::ReadOnly) ? recorded.readAll().toStdString()
                                                                           : "");
    EXPECT_TRUE(bus.interface()->isServiceRegistered(appId).value()) << "the name stays the squatter's";
    squatter.terminate();
    squatter.waitForFinished();
}
