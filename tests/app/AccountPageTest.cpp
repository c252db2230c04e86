// The account page against the service client, a private keyring and the local provisioning service:
// the states of AccountDataProvider, the notices of real service failures, the realm logo (through the
// proxy route in force, and the fallback logo), and the page drawn offscreen in English and German.

#include "velumi_connect_desktop/subpages/AccountPage.h"

#include "AppTestSupport.h"
#include "ConnectProxy.h"
#include "DevServiceFixture.h"
#include "PageViews.h"
#include "RunTask.h"
#include "StoredSession.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/Startup.h"
#include "velumi_connect_desktop/actions/RealmLogoLoader.h"
#include "velumi_connect_desktop/models/AccountDataProvider.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <tuple>

using test::LogWatch;
using test::runTask;
using test::waitUntil;

namespace {

using devservice::ForcedAnswer;

// The claim "pairwise_id" of an ID token, read here without the client's code.
QString pairwiseClaim(const std::string& idToken) {
    // A token without a second part gives an empty payload here, and parsing that throws, so a
    // malformed token fails the test instead of yielding an empty ID to compare with.
    const auto parts = QByteArray::fromStdString(idToken).split('.');
    const auto payload = nlohmann::json::parse(
        QByteArray::fromBase64(parts.value(1), QByteArray::Base64UrlEncoding).toStdString());
    return QString::fromStdString(payload.at("pairwise_id").get<std::string>());
}

// Runs an App and an AccountPage against the local service. SetUp builds only the App; a test then
// calls signIn() and openPage() in that order and waits with fetchEnded() or refresh(), because a
// fetch makes progress only while events are processed.
class AccountPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The client, the proxy route and the keyring outlive a single test, so they are cleared
        // before the App exists. Otherwise a session or proxy left by an earlier test would leak
        // into this one.
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        runTask(SecretStore::removeAll());
        makeApp();
    }

    // A new App, with a new AccountDataProvider.
    void makeApp() {
        // The page was built on the App and its actions, so it has to be destroyed before the App
        // is replaced.
        page.reset();
        app.app.reset();
        App::Options options;
        options.actions = test::programActions();
        options.storedLanguage = QStringLiteral("en");
        options.authUri = authUri();
        options.apiUri = apiUri();
        // Records the exit status instead of ending the test process. The callback holds its own
        // copy of the pointer, so it doesn't depend on the fixture's member.
        options.exit = [exits = app.exits](int status) { exits->push_back(status); };
        app.app = std::make_unique<App>(std::move(options));
    }

    // Page, then App, then the shared state they use: the reverse of how they were set up.
    void TearDown() override {
        page.reset();
        app.app.reset();
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        runTask(SecretStore::removeAll());
    }

    QUrl apiUri() const { return QUrl(QString::fromStdString(dev->apiUri())); }
    QUrl authUri() const { return QUrl(QString::fromStdString(dev->authUri())); }
    QUrl fallbackLogo() const { return QUrl(apiUri().toString() + "/api/static/fallback-logo.svg"); }

    // Stores the tokens and restores the session as the login screen does; true when it is usable.
    bool signIn(const devservice::TokenLifetimes& lifetimes = {}) {
        // The minted tokens are kept in the fixture, so that a test can compare the page's
        // pairwise ID with the claim in the ID token. Negative lifetimes give tokens that have
        // already expired.
        tokens = dev->mintTokens(lifetimes);
        test::storeSession(tokens);
        return runTask(Api::instance().init(apiUri(), authUri()));
    }

    // Belongs to the current App. After makeApp() a reference obtained earlier is dangling and
    // connections to the old provider are gone, so ask again each time.
    AccountDataProvider& provider() const { return *app->accountDataProvider(); }

    // The page shown, its first fetch under way.
    AccountPage& openPage() {
        page = std::make_unique<AccountPage>(*app.app, app->actions().account, nullptr, fallbackLogo());
        // Returns without waiting, so the caller can still observe the loading state before the
        // first answer is processed.
        page->start();
        return *page;
    }

    // Waits for the next fetch to end (the provider leaving the loading state).
    bool fetchEnded(int fetches = 1) {
        // Counts the changes from loading to not loading, not the signals, since the provider may
        // signal several times within one fetch. Call it while the fetch is still running: one
        // that has already ended is not counted, and the wait runs into its 20 seconds. A new
        // provider already reports loading, so its first fetch counts.
        int ended = 0;
        bool loading = provider().isLoading();
        const auto connection = QObject::connect(&provider(), &AccountDataProvider::changed, [&] {
            if (loading && !provider().isLoading()) {
                ++ended;
            }
            loading = provider().isLoading();
        });
        const bool done = waitUntil([&] { return ended >= fetches; }, std::chrono::seconds(20));
        // The slot refers to local variables of this method, so the connection must not outlive
        // the call.
        QObject::disconnect(connection);
        return done;
    }

    // Runs a fetch from the refresh button to its end.
    void refresh() {
        // Relies on the page putting the provider into the loading state before this call returns;
        // otherwise the wait below would be satisfied at once by the previous result.
        page->refresh();
        // A failed ASSERT leaves only this helper. The calling test goes on and reports its own
        // failures after it.
        ASSERT_TRUE(waitUntil([&] { return !provider().isLoading(); }, std::chrono::seconds(20)));
    }

    // Members are destroyed in reverse order, so the service, declared first, outlives the page
    // and the App that talk to it. Keep it at the top.
    test::DevServiceFixture dev;
    test::AppUnderTest app;
    std::unique_ptr<AccountPage> page;
    devservice::TokenTriple tokens;
    // Collects the log for the whole test. A test that needs the lines of one step alone creates a
    // LogWatch of its own.
    LogWatch logs;
};

} // namespace

// Takes one page through success, failure and success again, recording the provider's state at
// each change signal.
TEST_F(AccountPageTest, ProviderGoesThroughLoadedFailedAndLoadedAgain) {
    ASSERT_TRUE(signIn());
    using State = std::tuple<bool, bool, bool>; // isLoading, hasException, data
    std::vector<State> states;
    QObject::connect(&provider(), &AccountDataProvider::changed, [&] {
        states.emplace_back(provider().isLoading(), provider().hasException(),
                            provider().realmUserData().has_value());
    });
    // Without this initial state the page would have neither data nor an error to show before its
    // first fetch.
    EXPECT_EQ(
        State(provider().isLoading(), provider().hasException(), provider().realmUserData().has_value()),
        State(true, false, false))
        << "loading before any fetch";

    auto& shown = openPage();
    EXPECT_EQ(shown.body(), AccountPage::Body::Loading) << "the placeholders, never an empty data view";
    ASSERT_TRUE(waitUntil([&] { return !provider().isLoading(); }, std::chrono::seconds(20)));
    ASSERT_FALSE(states.empty());
    // Only the first and the last recorded state are fixed; how many signals come in between is
    // left open.
    EXPECT_EQ(states.front(), State(true, false, false));
    EXPECT_EQ(states.back(), State(false, false, true));
    EXPECT_EQ(shown.body(), AccountPage::Body::Data);
    // A copy, because the failed fetch below has to be compared with the data as they were at this
    // point.
    const RealmUserData first = *provider().realmUserData();
    EXPECT_FALSE(first.realmName.isEmpty());
    EXPECT_EQ(first.maxProfiles, 5);
    EXPECT_EQ(first.profileCount, 0);
    EXPECT_FALSE(first.restricted);
    EXPECT_EQ(shown.pairwiseId(), pairwiseClaim(tokens.idToken));

    // Realm, then profiles, then status, one after the other.
    std::vector<std::string> paths;
    // Requests for static files are left out: the logo is loaded separately and could land
    // anywhere among the three calls. The remaining list must match exactly, so a repeated or
    // reordered call fails as well.
    for (const auto& request : dev->requests()) {
        if (request.listener == "api" && request.path.starts_with("/api/") &&
            !request.path.starts_with("/api/static/")) {
            paths.push_back(request.path);
        }
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/api/realm", "/api/profile", "/api/user/status"}));
    EXPECT_EQ(logs.records(QStringLiteral("Called realm user data fetch"), LogLevel::INFO).size(), 1u);

    // A failure after a success: the notice; the old data stay until a later success.
    dev->forceNext({.path = "/api/user/status", .kind = ForcedAnswer::Kind::status, .status = 500});
    // Emptied so that front() is the first change of the coming refresh, not one from the first
    // load.
    states.clear();
    refresh();
    // A new fetch keeps the data already held, here (true, false, true), unlike the very first
    // one, which had none.
    EXPECT_EQ(states.front(), State(true, false, true));
    EXPECT_EQ(states.back(), State(false, true, true));
    // The provider now holds both an error and the old data; the error decides what the page
    // shows.
    EXPECT_EQ(shown.body(), AccountPage::Body::Notice);
    EXPECT_EQ(shown.notice(), AccountPage::Notice::Error);
    EXPECT_EQ(*provider().realmUserData(), first);
    // The failure is logged twice: once as an ERROR with exception and stack trace, and once as an
    // INFO line with the type and description. Both texts are compared literally, so rewording the
    // exception breaks this test.
    const auto failed = logs.records(QStringLiteral("Failed to fetch user data"), LogLevel::ERROR);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().exception,
              QStringLiteral("VelumiApiException with type: ExceptionType.unknownFailure and description: "
                             "getUserAccountStatus status code was not 200"));
    EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
    EXPECT_EQ(logs.records(QStringLiteral("Exception was velumi type: ExceptionType.unknownFailure, with "
                                          "description getUserAccountStatus status code was not 200"),
                           LogLevel::INFO)
                  .size(),
              1u);

    // Loaded again, with what the service says now: 3 of 5 profiles, a restricted account.
    for (int i = 0; i < 3; ++i) {
        // Each record made here counts as one profile in the service's answer, hence the 3
        // expected below.
        dev->makeLegacyCertRecord();
    }
    // Reads the scenario, changes one field and writes it back, so the service's other settings
    // stay as they were.
    auto scenario = dev->scenario();
    scenario.accountRestricted = true;
    dev->setScenario(scenario);
    refresh();
    // The success also clears the earlier exception; the middle value is false again.
    EXPECT_EQ(states.back(), State(false, false, true));
    EXPECT_EQ(shown.body(), AccountPage::Body::Data);
    EXPECT_EQ(shown.profileCount(), 3);
    EXPECT_EQ(shown.maxProfiles(), 5);
    EXPECT_TRUE(shown.isRestricted());
}

TEST_F(AccountPageTest, EachServiceFailureShowsItsNotice) {
    // A row without a forced answer relies on expired tokens instead. A row without velumiLog
    // demands that no such line appears: the garbage answer fails with a different kind of
    // exception, yet still shows the general error notice.
    struct Case {
        const char* name;
        std::optional<ForcedAnswer> forced;
        bool expiredSession;
        AccountPage::Notice notice;
        std::optional<QString> velumiLog; // the INFO line of a VelumiApiException
    };
    // The dropped connection is forced five times, so that a client that tries again still gets no
    // answer. "expired session" has to stay the last row, because the code after the loop goes on
    // with its page.
    const std::vector<Case> cases{
        {"no connection", ForcedAnswer{.path = "/api/realm", .kind = ForcedAnswer::Kind::close, .times = 5},
         false, AccountPage::Notice::NoConnection,
         QStringLiteral("Exception was velumi type: ExceptionType.internetFailure, with description ")},
        {"refused", ForcedAnswer{.path = "/api/realm", .kind = ForcedAnswer::Kind::status, .status = 403},
         false, AccountPage::Notice::Error,
         QStringLiteral("Exception was velumi type: ExceptionType.unknownFailure, with description "
                        "getRealmSettings status code was not 200")},
        {"garbage", ForcedAnswer{.path = "/api/profile", .kind = ForcedAnswer::Kind::garbage}, false,
         AccountPage::Notice::Error, std::nullopt},
        {"expired session", std::nullopt, true, AccountPage::Notice::SessionExpired,
         QStringLiteral("Exception was velumi type: ExceptionType.authenticationFailure, with description ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new App brings a provider without data or an exception from the previous row.
        makeApp();
        Api::resetForTesting();
        runTask(SecretStore::removeAll());
        // A row may leave some of its forced answers unused, such as the remaining ones of the
        // five closed connections. They would otherwise hit the next row's requests.
        dev->clearForcedAnswers();
        const LogWatch watch;
        // Here a false result is the expected one: the session can't be restored, and the page is
        // opened regardless, so that its own fetch meets the authentication failure.
        if (c.expiredSession) {
            // Access and refresh token expired, no device profile for the certificate sign-in.
            EXPECT_FALSE(signIn({.access = std::chrono::seconds(-60), .refresh = std::chrono::seconds(-60)}));
        } else {
            ASSERT_TRUE(signIn());
        }
        // Set up after signing in, so that the forced answer is there for the page's fetch.
        if (c.forced) {
            dev->forceNext(*c.forced);
        }
        openPage();
        ASSERT_TRUE(fetchEnded());
        EXPECT_EQ(page->body(), AccountPage::Body::Notice);
        EXPECT_EQ(page->notice(), c.notice);
        // The mapping from exception to notice is also checked directly, apart from the page that
        // uses it.
        EXPECT_EQ(AccountPage::noticeFor(provider().caughtException()), c.notice);
        bool logged = false;
        for (const auto& log : watch.atLeast(LogLevel::INFO)) {
            // Compares only the beginning of the line, since for the connection and session
            // failures the description after it is left open.
            logged = logged || (c.velumiLog && log.text.value_or(QString()).startsWith(*c.velumiLog));
            EXPECT_FALSE(!c.velumiLog &&
                         log.text.value_or(QString()).startsWith("Exception was velumi type"));
        }
        EXPECT_EQ(logged, c.velumiLog.has_value());
    }

    // The "Login" action of the expired session: the login screen replaces the main window.
    app->removeAllAndPush(App::Route::Home);
    // Still the page of the table's last row; going to the home route has not touched it.
    ASSERT_EQ(page->notice(), AccountPage::Notice::SessionExpired);
    EXPECT_NE(qobject_cast<MainPage*>(app->currentScreen()), nullptr);
    page->login();
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    EXPECT_NE(qobject_cast<LandingPage*>(app->currentScreen()), nullptr);
}

// Checks the logo twice: as a PNG named by the realm and fetched through a proxy, then, with the
// realm's logo address empty and no proxy, as the SVG fallback.
TEST_F(AccountPageTest, LogoComesThroughTheProxyRouteOrFromTheFallback) {
    ASSERT_TRUE(signIn());
    const test::ConnectProxy proxy;
    // Installed before the page opens, so that its data requests and the logo request both find
    // the route in force. This proxy needs no user name or password, hence the two nullopt values.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(
        ProxyConfig{QStringLiteral("127.0.0.1"), QString::number(proxy.port()), std::nullopt, std::nullopt}));

    auto& shown = openPage();
    // The logo has its own status, so the end of the provider's fetch says nothing about it yet.
    ASSERT_TRUE(waitUntil([&] { return shown.logoStatus() != AccountPage::LogoStatus::Loading; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(shown.logoStatus(), AccountPage::LogoStatus::Ready);
    EXPECT_EQ(shown.logoUri(), QUrl(apiUri().toString() + "/api/static/realm-logo.png"));
    const QString source = shown.logoSource().toString();
    // An ASSERT, because the decoding below takes everything after the first comma as Base64.
    ASSERT_TRUE(source.startsWith("data:image/png;base64,")) << source.left(40).toStdString();
    EXPECT_FALSE(QImage::fromData(QByteArray::fromBase64(source.section(',', 1).toLatin1())).isNull());
    // Every request of the page, the logo's included, went through the proxy.
    const auto target = QByteArray("localhost:") + QByteArray::number(dev->apiPort());
    // At least one and not an exact number: several requests may share a tunnel.
    EXPECT_GE(proxy.tunnels(), 1);
    for (const auto& attempt : proxy.attempts()) {
        EXPECT_EQ(attempt.target, target);
    }

    // A realm without logo: the fallback, an SVG image.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    // An empty logo address from the service is what makes the page take the fallback it was given
    // when it was built.
    auto scenario = dev->scenario();
    scenario.emptyLogoUri = true;
    dev->setScenario(scenario);
    refresh();
    ASSERT_TRUE(waitUntil([&] { return shown.logoStatus() != AccountPage::LogoStatus::Loading; }));
    EXPECT_EQ(shown.logoUri(), fallbackLogo());
    EXPECT_EQ(shown.logoStatus(), AccountPage::LogoStatus::Ready);
    EXPECT_TRUE(shown.logoSource().toString().startsWith("data:image/svg+xml;base64,"));

    // Bytes that are no image give no picture.
    EXPECT_TRUE(logoDataUrl("<html>not an image</html>").isEmpty());
}

TEST_F(AccountPageTest, PairwiseLineShowsNullWithoutIdToken) {
    // Nobody has signed in, so there is no ID token to read the claim from, and the line shows the
    // word "null" rather than staying blank. The test doesn't wait for the fetch; TearDown
    // destroys the page first.
    auto& shown = openPage();
    EXPECT_EQ(shown.pairwiseId(), QStringLiteral("null"));
}

// The page drawn offscreen in English and German.
class AccountPageViewTest : public AccountPageTest, public ::testing::WithParamInterface<QString> {
protected:
    // Replaces the base SetUp instead of extending it: the whole program is started with its
    // window, and the page is reached by navigation, so the member "page" stays empty. The base
    // TearDown still runs. The tokens must be stored before run(), because the stored session
    // decides which screen comes first.
    void SetUp() override {
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        runTask(SecretStore::removeAll());
        tokens = dev->mintTokens();
        test::storeSession(tokens);
        App::Options options = test::appOptions(GetParam(), AppTheme::ThemeMode::light);
        options.authUri = authUri();
        options.apiUri = apiUri();
        options.exit = [](int) {};
        app.app = std::make_unique<App>(std::move(options));
        Startup::prepareWindow(*app->windowManager());
        app->run();
        // The window is available once the App runs and remains the App's own; the pointer is
        // valid only until TearDown destroys the App.
        window = qobject_cast<QQuickWindow*>(app->windowManager()->window());
        ASSERT_NE(window, nullptr);
        // Clicks and layout checks need a window that is really shown, so wait for that before
        // going on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The stored session leads to the main window; then "My Account".
        ASSERT_TRUE(
            waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
        qobject_cast<MainPage*>(app->currentScreen())->setSelectedIndex(MainPage::accountIndex);
    }

    // Picks the expected text for the language under test. It is decoded as UTF-8 because the
    // German texts contain umlauts.
    QString tr(const char* english, const char* deutsch) const {
        return QString::fromUtf8(GetParam() == "de" ? deutsch : english);
    }

    QQuickWindow* window = nullptr;
};

TEST_P(AccountPageViewTest, DataNoticesAndPlaceholders) {
    using test::findItem;
    using test::textOf;
    // The main window's view is built in the background after the route change.
    EXPECT_TRUE(waitUntil([&] { return textOf(window, "pageTitle") == tr("My Account", "Mein Account"); }))
        << textOf(window, "pageTitle").toStdString();
    // The badge exists only in the data view, so its appearance marks the end of the first fetch.
    // An ASSERT, because the lines below use the item without checking it.
    ASSERT_TRUE(
        waitUntil([&] { return findItem(window, "statusBadge") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(textOf(window, "statusBadge"), tr("Account active", "Account aktiv"));
    EXPECT_EQ(findItem(window, "statusBadge")->property("color").value<QColor>(), QColor(0x10, 0x7c, 0x10));
    // Label and value are two separate items; joined, they must read as one line, including the
    // space between them.
    EXPECT_EQ(textOf(window, "pairwiseLabel") + textOf(window, "pairwiseId"),
              "Pairwise ID: " + pairwiseClaim(tokens.idToken));
    EXPECT_EQ(textOf(window, "profileCount"), tr("Profile count: 0 / 5", "Profilanzahl: 0 / 5"));
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "logo")->property("status").toInt() == 1; }))
        << "the realm's logo is drawn (Image.Ready)";
    // The panels take their size when the window next lays them out, which may come after the logo.
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "logoPanel")->height() >= 250; }))
        << findItem(window, "logoPanel")->height();
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "statusPanel")->height() >= 150; }))
        << findItem(window, "statusPanel")->height();
    EXPECT_EQ(findItem(window, "logoSkeleton"), nullptr);
    // Compared with an empty list, so that a failure prints which controls lack a name for screen
    // readers.
    EXPECT_EQ(test::controlsWithoutAccessibleName(window), QStringList());

    // A restricted account, after the refresh button; the placeholders while it loads.
    auto scenario = dev->scenario();
    scenario.accountRestricted = true;
    dev->setScenario(scenario);
    // Holds back the first of the three answers for 400 ms, so that the placeholders stay up long
    // enough to be found and measured.
    dev->forceNext(
        {.path = "/api/realm", .kind = ForcedAnswer::Kind::delay, .delay = std::chrono::milliseconds(400)});
    test::click(window, findItem(window, "refreshButton"));
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "logoSkeleton") != nullptr; }));
    // The placeholder has the height that the logo panel reaches at least, checked further up as
    // 250.
    EXPECT_EQ(findItem(window, "logoSkeleton")->height(), 250);
    EXPECT_EQ(findItem(window, "statusSkeleton")->height(), 189);
    ASSERT_TRUE(waitUntil(
        [&] { return textOf(window, "statusBadge") == tr("Account restricted", "Account gesperrt"); },
        std::chrono::seconds(20)));
    EXPECT_EQ(findItem(window, "statusBadge")->property("color").value<QColor>(), QColor(0xa8, 0x00, 0x00));

    // The notices.
    dev->forceNext({.path = "/api/realm", .kind = ForcedAnswer::Kind::status, .status = 500});
    test::click(window, findItem(window, "refreshButton"));
    // No notice was on screen before this click, so its mere presence is enough to wait for. That
    // no longer holds for the later notices.
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "notice") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(findItem(window, "notice")->property("severity").toString(), "error");
    EXPECT_EQ(findItem(window, "notice")->property("title").toString(), tr("Error", "Fehler"));
    EXPECT_EQ(findItem(window, "notice")->property("text").toString(),
              tr("Something went wrong. Please try again later or try restarting your device",
                 "Etwas lief schief. Bitte später erneut versuchen oder das Gerät neu starten."));
    // A general error offers no action button; only the expired session does. The badge is gone
    // too, although the provider keeps the last data.
    EXPECT_EQ(findItem(window, "infoBarAction"), nullptr);
    EXPECT_EQ(findItem(window, "statusBadge"), nullptr);

    dev->forceNext({.path = "/api/realm", .kind = ForcedAnswer::Kind::close, .times = 5});
    test::click(window, findItem(window, "refreshButton"));
    // The notice of the previous step may still be there, so wait for the new severity and not
    // just for an item. The null check is needed because the notice can be absent while the page
    // loads.
    ASSERT_TRUE(waitUntil(
        [&] {
            return findItem(window, "notice") &&
                   findItem(window, "notice")->property("severity") == "warning";
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(findItem(window, "notice")->property("title").toString(),
              tr("Connection error", "Verbindungsfehler"));
    EXPECT_EQ(findItem(window, "notice")->property("text").toString(),
              tr("We couldn't reach our server. Please check your internet connection and try again",
                 "Wir konnten unseren Server nicht erreichen. Bitte prüfen Sie die Internetverbindung."));
    EXPECT_EQ(test::controlsWithoutAccessibleName(window), QStringList());

    // Through a proxy that asks for other credentials: the notice names the proxy.
    const test::ConnectProxy guarded("Basic " + QByteArray("user:right").toBase64());
    // The user name is right and only the password is wrong, so the proxy is reached but refuses
    // the tunnel. That must lead to a text of its own instead of the general connection notice.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(
        ProxyConfig{QStringLiteral("127.0.0.1"), QString::number(guarded.port()), QStringLiteral("user"),
                    SecretBuffer::fromText(QStringLiteral("wrong"))}));
    test::click(window, findItem(window, "refreshButton"));
    const QString proxy = QStringLiteral("127.0.0.1:%1").arg(guarded.port());
    const QString expected =
        GetParam() == "de"
            ? QStringLiteral(
                  "Der Proxy-Server %1 hat den Benutzernamen und das Passwort nicht angenommen. Bitte "
                  "prüfen Sie die Proxy-Einstellungen.")
                  .arg(proxy)
            : QStringLiteral("The proxy server %1 did not accept the user name and password. Check the proxy "
                             "settings.")
                  .arg(proxy);
    // Waits for the text, because the title is the same as that of the notice before and would not
    // tell the two apart.
    EXPECT_TRUE(waitUntil(
        [&] {
            return findItem(window, "notice") && findItem(window, "notice")->property("text") == expected;
        },
        std::chrono::seconds(20)))
        << (findItem(window, "notice") ? findItem(window, "notice")->property("text").toString().toStdString()
                                       : std::string("no notice"));
    EXPECT_EQ(findItem(window, "notice")->property("title").toString(),
              tr("Connection error", "Verbindungsfehler"));
    // Ends the use of the proxy before "guarded" is destroyed at the end of the test.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
}

TEST_P(AccountPageViewTest, ExpiredSessionOffersLoginToTheLoginScreen) {
    using test::findItem;
    // Lets the first fetch finish with the valid session, so that the expiry below hits a page
    // that already shows data.
    ASSERT_TRUE(
        waitUntil([&] { return findItem(window, "statusBadge") != nullptr; }, std::chrono::seconds(20)));
    // The session runs out: a client whose access and refresh tokens have expired and that holds no
    // device profile for the certificate sign-in.
    Api::resetForTesting();
    runTask(SecretStore::removeAll());
    // Only the access and refresh tokens are written back, both expired by a minute. With the
    // keyring emptied before, nothing is left from which the client could get a new session.
    const auto expired =
        dev->mintTokens({.access = std::chrono::seconds(-60), .refresh = std::chrono::seconds(-60)});
    runTask(SecretStore::write(SecretStoreKeys::accessToken, QString::fromStdString(expired.accessToken)));
    runTask(SecretStore::write(SecretStoreKeys::refreshToken, QString::fromStdString(expired.refreshToken)));
    // Swaps the session underneath the running App, which is not told. The page notices only when
    // the refresh button makes it fetch again.
    EXPECT_FALSE(runTask(Api::instance().init(apiUri(), authUri())));
    test::click(window, findItem(window, "refreshButton"));
    // The button is specific to the expired session, so finding it shows that the right notice is
    // up.
    ASSERT_TRUE(
        waitUntil([&] { return findItem(window, "infoBarAction") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(findItem(window, "notice")->property("severity").toString(), "warning");
    EXPECT_EQ(findItem(window, "notice")->property("text").toString(),
              tr("Your session expired please log in again to continue",
                 "Ihre Sitzung ist abgelaufen. Bitte erneut anmelden."));
    EXPECT_EQ(test::textOf(window, "infoBarAction"), tr("Login", "Anmelden"));
    test::click(window, findItem(window, "infoBarAction"));
    EXPECT_TRUE(waitUntil([&] { return app->currentRoute() == App::Route::Login; }));
    // The route changes before the new screen's view is built, so the item on the login screen
    // needs a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return findItem(window, "prompt") != nullptr; }));
}

// Runs each view test once per language and uses the code as the name's suffix. GoogleTest allows
// only letters, digits and underscores there, so a code such as "pt-BR" would have to be converted
// first.
INSTANTIATE_TEST_SUITE_P(Languages, AccountPageViewTest,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("de")),
                         [](const auto& info) { return info.param.toStdString(); });
