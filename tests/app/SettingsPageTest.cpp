// The settings page against a private keyring, NetworkManager's own daemon, the local provisioning
// service and a recording proxy: the proxy rules and Save, the switch that reroutes the next request at
// once, the language, the reset, the log export, and the page drawn offscreen in English and German.

#include "velumi_connect_desktop/subpages/SettingsPage.h"

#include "AppTestSupport.h"
#include "ConnectProxy.h"
#include "DevServiceFixture.h"
#include "EapTlsProof.h"
#include "PageViews.h"
#include "RunTask.h"
#include "StoredSession.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/Realm.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/Startup.h"
#include "velumi_connect_desktop/actions/AppActions.h"
#include "velumi_wifi/VelumiWifi.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using test::LogWatch;
using test::press;
using test::runTask;
using test::waitForDialog;
using test::waitUntil;
using E = ProxyFieldError;

// Runs validateProxyFields over rows of switch, address, port, user name and password and compares
// the whole result. The designated initializers in a row name just the fields that must report an
// error. The others keep their default, so each row also checks that no further field complains.
TEST(ProxyFieldRules, TableOfCases) {
    struct Case {
        bool on;
        const char* address;
        const char* port;
        const char* username;
        const char* password;
        ProxyFieldErrors expected;
    };
    // The port rows sit on both sides of the limits: 0 fails and 1 passes, 65535 passes and 65536
    // fails. 99999999999 does not fit into 32 bits, so a conversion that overflows must also end
    // as portInvalid. User name and password are valid together or both empty, and the error goes
    // to the one that is missing.
    const std::vector<Case> cases{
        {true, "proxy.example", "8080", "", "", {}},
        {true, "proxy.example", "8080", "user", "secret", {}},
        {true, "", "", "", "", {.address = E::addressRequired, .port = E::portRequired}},
        {true, "proxy.example", "80a", "", "", {.port = E::portInvalid}},
        {true, "proxy.example", " 80", "", "", {.port = E::portInvalid}},
        {true, "proxy.example", "\u0663", "", "", {.port = E::portInvalid}}, // a digit, but not 0 to 9
        {true, "proxy.example", "0", "", "", {.port = E::portInvalid}},
        {true, "proxy.example", "1", "", "", {}},
        {true, "proxy.example", "65535", "", "", {}},
        {true, "proxy.example", "65536", "", "", {.port = E::portInvalid}},
        {true, "proxy.example", "99999", "", "", {.port = E::portInvalid}},
        {true, "proxy.example", "99999999999", "", "", {.port = E::portInvalid}},
        {true, "proxy.example", "8080", "user", "", {.password = E::passwordRequired}},
        {true, "proxy.example", "8080", "", "secret", {.username = E::usernameRequired}},
        {true, "http://proxy.example", "8080", "", "", {.address = E::addressScheme}},
        // With the proxy off the fields are disabled, and nothing under them is wrong.
        {false, "", "", "", "", {}},
        {false, "", "", "user", "", {}},
        {false, "", "0", "", "", {}},
        {false, "proxy example", "80a", "", "", {}},
    };
    for (const auto& c : cases) {
        // The trace names the row by its inputs. The EXPECT checks don't stop the loop, so one run
        // can report several failing rows, and without the trace they would look alike.
        SCOPED_TRACE(std::string(c.on ? "on " : "off ") + c.address + "|" + c.port + "|" + c.username + "|" +
                     c.password);
        // The conversion has to be UTF-8: the digit U+0663 takes two bytes there and would arrive
        // as two other characters if it were read as Latin-1.
        const auto errors = validateProxyFields(c.on, QString::fromUtf8(c.address), QString::fromUtf8(c.port),
                                                QString::fromUtf8(c.username), QString::fromUtf8(c.password));
        EXPECT_EQ(errors, c.expected);
        // Ties allValid() to the default-constructed value: it must be true for the rows that
        // expect {} and false as soon as one field holds an error.
        EXPECT_EQ(errors.allValid(), c.expected == ProxyFieldErrors{});
    }
}

// What the address field says about each input, with the proxy on.
TEST(ProxyFieldRules, TableOfHostInputs) {
    const QString invalid =
        QStringLiteral("Enter a host name (e.g. proxy.example.org), an IPv4 address or an "
                       "IPv6 address in brackets, without spaces or a path");
    const QString scheme =
        QStringLiteral("Enter the address without \"http://\" or another scheme, e.g. proxy.example.org");
    const QString port = QStringLiteral("Enter the port in the field \"Port\", not in the address");
    const QString userInfo =
        QStringLiteral("Enter the user name and password in their own fields, not in the address");
    const QString required = QStringLiteral("A valid proxy address is required");
    struct Case {
        const char* address;
        ProxyFieldError error;
        QString message;
    };
    const std::vector<Case> cases{
        // Valid: host names (international ones too), IPv4, IPv6 in brackets.
        {"proxy.example.org", E::none, {}},
        {"proxy", E::none, {}},
        {"PROXY-1.Example.ORG", E::none, {}},
        {"bücher.example", E::none, {}},
        {"прокси.example", E::none, {}},
        {"10.0.0.1", E::none, {}},
        {"[::1]", E::none, {}},
        {"[2001:db8::3128]", E::none, {}},
        // Empty or blank.
        {"", E::addressRequired, required},
        {"   ", E::addressRequired, required},
        // A scheme, a port, user info: each has its own place.
        {"http://x", E::addressScheme, scheme},
        {"http://proxy.example.org", E::addressScheme, scheme},
        {"socks5://proxy.example.org:1080", E::addressScheme, scheme},
        {"host:8080", E::addressPort, port},
        {"10.0.0.1:3128", E::addressPort, port},
        {"[::1]:3128", E::addressPort, port},
        {"user@proxy.example.org", E::addressUserInfo, userInfo},
        {"user:pw@proxy.example.org", E::addressUserInfo, userInfo},
        // Not a host.
        {"proxy example", E::addressInvalid, invalid},
        {" proxy.example.org", E::addressInvalid, invalid},
        {"proxy.example.org/", E::addressInvalid, invalid},
        {"proxy.example.org/path", E::addressInvalid, invalid},
        {"proxy.example.org?x", E::addressInvalid, invalid},
        {"::1", E::addressInvalid, invalid},
        {"[::1", E::addressInvalid, invalid},
        {"[proxy.example.org]", E::addressInvalid, invalid},
        {"10.0.0.256", E::addressInvalid, invalid},
        {"10.0.0", E::addressInvalid, invalid},
        {"-proxy.example", E::addressInvalid, invalid},
        {"proxy-.example", E::addressInvalid, invalid},
        {"proxy..example", E::addressInvalid, invalid},
        {".proxy.example", E::addressInvalid, invalid},
        {"proxy_1.example", E::addressInvalid, invalid},
        {"proxy.example.123", E::addressInvalid, invalid},
        {"a23456789012345678901234567890123456789012345678901234567890abcd.example", E::addressInvalid,
         invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("address \"") + c.address + "\"");
        const QString address = QString::fromUtf8(c.address);
        EXPECT_EQ(proxyAddressError(address), c.error);
        // The same address goes through the whole validation with a valid port and no credentials,
        // so the result must agree with proxyAddressError above. The message is looked up from
        // that result; for E::none it must be empty, which the {} in the valid rows stands for.
        const auto errors = validateProxyFields(true, address, QStringLiteral("3128"), {}, {});
        EXPECT_EQ(errors.address, c.error);
        EXPECT_EQ(proxyFieldMessage(errors.address), c.message);
    }
}

namespace {

// NetworkManager's saved connections on the test's system bus.
int savedConnections() {
    QDBusInterface settings(QStringLiteral("org.freedesktop.NetworkManager"),
                            QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                            QStringLiteral("org.freedesktop.NetworkManager.Settings"),
                            QDBusConnection::systemBus());
    // The settings object returns one object path for each saved connection, of whatever kind, so
    // the number is not limited to eduroam. Tests should compare it with a count taken earlier
    // instead of expecting a fixed value.
    const QDBusReply<QList<QDBusObjectPath>> reply = settings.call(QStringLiteral("ListConnections"));
    // A failed call gives -1, which can't be mistaken for an empty list. A caller that has checked
    // its first count to be at least 0 can then poll for that count, and a failing call won't
    // match it.
    return reply.isValid() ? static_cast<int>(reply.value().size()) : -1;
}

// Reads the keyring directly and not through the page, so a test sees what was really stored. A
// key without an entry gives std::nullopt, which the tests use to show that something was not
// saved or has been deleted.
std::optional<QString> stored(const QString& key) {
    return runTask(SecretStore::read(key));
}

// Holds a service, an App on that service and a settings page without a window. The tests drive
// the page through its setters and flows: openPage() first, then fill() and saveFlow(), then a
// look at the keyring, the preferences and the proxy route. The client has no session until a test
// calls signIn().
class SettingsPageTest : public ::testing::Test {
protected:
    // Clears the state that outlives a single test: the Api and proxy singletons, the keyring and
    // the preferences file. The App is created last, so it starts on the cleared state. Removing
    // the preferences file may fail because there is none, which is fine here.
    void SetUp() override {
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        runTask(SecretStore::removeAll());
        QFile::remove(Preferences().filePath());
        makeApp(QStringLiteral("en"));
    }

    // The page goes first because it was built with a reference to the App. The singletons and the
    // keyring are cleared once neither page nor App exists any more.
    void TearDown() override {
        page.reset();
        app.app.reset();
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        runTask(SecretStore::removeAll());
    }

    // Also callable in the middle of a test, to start again with another stored language. The old
    // page and the old App are destroyed before the new App is built, in that order because the
    // page refers to the App. A reference from openPage() is invalid afterwards.
    void makeApp(std::optional<QString> language) {
        page.reset();
        app.app.reset();
        App::Options options;
        options.actions = test::programActions();
        options.storedLanguage = std::move(language);
        options.authUri = authUri();
        options.apiUri = apiUri();
        // The callback records the status instead of ending the test program. It captures its own
        // copy of the pointer to the list, so it doesn't depend on the fixture's this pointer.
        options.exit = [exits = app.exits](int status) { exits->push_back(status); };
        app.app = std::make_unique<App>(std::move(options));
    }

    QUrl apiUri() const { return QUrl(QString::fromStdString(dev->apiUri())); }
    QUrl authUri() const { return QUrl(QString::fromStdString(dev->authUri())); }

    // The tokens have to be in the keyring before init runs, because init restores the session
    // from there. It also leaves a proxy override installed, so ProxiedHttpOverrides::current() is
    // not null in tests that sign in.
    void signIn() {
        const auto tokens = dev->mintTokens();
        test::storeSession(tokens);
        ASSERT_TRUE(runTask(Api::instance().init(apiUri(), authUri())));
    }

    // The page shown, with its stored settings loaded.
    SettingsPage& openPage() {
        // The new page replaces the one before it, so a reference returned earlier is invalid
        // after the next openPage(). fill() works on the current page through the member, whatever
        // reference the test holds.
        page = std::make_unique<SettingsPage>(*app.app, app->actions().proxySettings, app->actions().reset,
                                              app->actions().logExport);
        page->start();
        // Runs the load to its end here, so the fields already hold the stored record when the
        // caller gets the page and no test has to poll for it.
        runTask(page->loadFlow());
        return *page;
    }

    // Sets all four fields each time. Leaving out user name and password empties them, so
    // fill("proxy.example", "80a") after a row with the password "secret" leaves just the port
    // wrong.
    void fill(const QString& address, const QString& port, const QString& username = {},
              const QString& password = {}) {
        page->setAddress(address);
        page->setPort(port);
        page->setUsername(username);
        page->setPassword(password);
    }

    // A request of the service client, as any page makes it.
    void request() { EXPECT_NO_THROW(runTask(Realm::getRealmSettings(Api::instance()))); }

    // Members are destroyed in reverse order: page, App, service. The App is given the addresses
    // of this service, so the service is declared first and outlives it.
    test::DevServiceFixture dev;
    test::AppUnderTest app;
    std::unique_ptr<SettingsPage> page;
};

} // namespace

// Signs nobody in, so no proxy override is installed at the start. That is why current() is
// expected to stay null after each refused save.
TEST_F(SettingsPageTest, SaveWithInvalidFieldsStoresNeitherTheSwitchNorTheFields) {
    auto& shown = openPage();
    EXPECT_FALSE(shown.isProxyOn());
    fill("proxy.example", "8080", "user", "secret");
    EXPECT_TRUE(shown.fieldErrors().allValid());

    // The switch alone stores nothing: Save does, together with the fields.
    shown.switchProxy(true);
    EXPECT_TRUE(shown.isProxyOn());
    // std::nullopt means that the preference was not written at all; a stored false would fail
    // here too.
    EXPECT_EQ(Preferences().getBool(Preferences::useProxy), std::nullopt);
    // Each row has one error and is otherwise valid, so each of these errors must block the save
    // by itself. After every row keyring, preference, route and notice must be untouched, which
    // also rules out a save that stores the switch and then stops at the fields.
    for (const auto& [address, port, username, password] :
         std::vector<std::array<const char*, 4>>{{"proxy.example", "80a", "", ""},
                                                 {"", "8080", "", ""},
                                                 {"   ", "8080", "", ""},
                                                 {"proxy example", "8080", "", ""},
                                                 {"http://proxy.example.org", "8080", "", ""},
                                                 {"proxy.example", "8080", "user", ""},
                                                 {"proxy.example", "8080", "", "secret"}}) {
        fill(address, port, username, password);
        EXPECT_FALSE(shown.fieldErrors().allValid());
        EXPECT_FALSE(runTask(shown.saveFlow()));
        EXPECT_EQ(stored(SecretStoreKeys::proxyConfig), std::nullopt);
        EXPECT_EQ(Preferences().getBool(Preferences::useProxy), std::nullopt) << "the switch is not stored";
        EXPECT_EQ(ProxiedHttpOverrides::current(), nullptr);
        EXPECT_FALSE(shown.isSavedNoticeShown());
    }
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty()) << "the messages under the fields say it";

    // A message under a field goes when the field is disabled, and with a valid value.
    fill("proxy.example", "80a");
    // The value "80a" stays in the field while the switch goes off and on again. The message
    // therefore depends on both the switch and the value: it vanishes with the switch off, returns
    // with it on and goes for good once the port is 8080.
    EXPECT_EQ(shown.portMessage(), QStringLiteral("Invalid value for port"));
    shown.switchProxy(false);
    EXPECT_EQ(shown.portMessage(), QString()) << "no stale message under a disabled field";
    shown.switchProxy(true);
    EXPECT_EQ(shown.portMessage(), QStringLiteral("Invalid value for port"));
    shown.setPort(QStringLiteral("8080"));
    EXPECT_EQ(shown.portMessage(), QString());
}

// Follows one App through several routes: direct, a first proxy, direct again, a second proxy read
// from a stored record, then one with credentials. After each save one request shows which way the
// traffic goes, without a new sign-in or a restart.
TEST_F(SettingsPageTest, SaveRoutesTheNextRequestAtOnceAndSaysSaved) {
    signIn();
    const LogWatch logs;
    auto first = std::make_unique<test::ConnectProxy>();
    // The target that the proxy is asked to open a tunnel to: the API server's host and port, not
    // the path of a request.
    const auto target = "localhost:" + QByteArray::number(dev->apiPort());
    // The record is compared as text, so key order, the port as a string and null for absent
    // credentials are all part of the expectation. The same text serves further down as a record
    // that is written straight into the keyring.
    const auto configFor = [](const test::ConnectProxy& proxy) {
        return QStringLiteral(R"({"address":"127.0.0.1","port":"%1","username":null,"password":null})")
            .arg(proxy.port());
    };
    auto& shown = openPage();
    // Shortens the notice so the wait for its end is brief. It must still be long enough for the
    // check right after the save to find it shown.
    shown.setSavedNoticeDuration(std::chrono::milliseconds(300));

    // On: the route stays as it is (direct, as init left it) until Save.
    shown.switchProxy(true);
    // The override exists because signIn ran init, and it has no config, which means no proxy.
    // Switching on without saving must leave it like this.
    ASSERT_NE(ProxiedHttpOverrides::current(), nullptr);
    EXPECT_EQ(ProxiedHttpOverrides::current()->config(), std::nullopt);

    fill("127.0.0.1", QString::number(first->port()));
    EXPECT_TRUE(runTask(shown.saveFlow()));
    EXPECT_EQ(stored(SecretStoreKeys::proxyConfig), configFor(*first));
    EXPECT_EQ(Preferences().getBool(Preferences::useProxy), true);
    EXPECT_TRUE(shown.isSavedNoticeShown()) << "\"Saved\" is shown";
    EXPECT_TRUE(waitUntil([&] { return !shown.isSavedNoticeShown(); })) << "briefly";
    request();
    // Exactly one tunnel: the traffic of the sign-in came before the save and must not have gone
    // through the proxy. Without a user name in the record, no authorization header may have been
    // sent to it.
    EXPECT_EQ(first->tunnels(), 1);
    EXPECT_EQ(first->attempts().constLast().target, target);
    EXPECT_EQ(first->attempts().constLast().proxyAuthorization, std::nullopt);

    // Off and Save: the next request goes directly (the proxy is gone); the record stays.
    shown.switchProxy(false);
    EXPECT_EQ(Preferences().getBool(Preferences::useProxy), true) << "not before Save";
    EXPECT_TRUE(runTask(shown.saveFlow()));
    EXPECT_EQ(Preferences().getBool(Preferences::useProxy), false);
    // Destroying the proxy makes the next request conclusive. If the old route were still in use,
    // the request would find nobody at that port and throw, and request() would report it.
    first.reset();
    request();
    EXPECT_TRUE(stored(SecretStoreKeys::proxyConfig).has_value());

    // A record saved earlier, shown when the page opens again: on and Save route through it.
    const test::ConnectProxy second;
    // Writes the record past the page, so the port shown afterwards can come from the keyring
    // alone and not from what was typed before. From the next line on the earlier page is gone and
    // only the new reference may be used.
    runTask(SecretStore::write(SecretStoreKeys::proxyConfig, configFor(second)));
    auto& again = openPage();
    EXPECT_EQ(again.port(), QString::number(second.port()));
    again.switchProxy(true);
    EXPECT_TRUE(runTask(again.saveFlow()));
    request();
    EXPECT_EQ(second.tunnels(), 1);

    // With credentials, which reach the proxy and nothing else.
    const QString password = QStringLiteral("pr0xy-secret");
    // This proxy is given the exact authorization value it should see: "Basic " and the Base64
    // form of "proxyuser:pr0xy-secret". Page and App stay the same, so saving must replace the
    // route through the second proxy.
    const test::ConnectProxy guarded("Basic " + QByteArray("proxyuser:" + password.toUtf8()).toBase64());
    fill("127.0.0.1", QString::number(guarded.port()), QStringLiteral("proxyuser"), password);
    EXPECT_TRUE(runTask(again.saveFlow()));
    EXPECT_EQ(stored(SecretStoreKeys::proxyConfig),
              QStringLiteral(R"({"address":"127.0.0.1","port":"%1","username":"proxyuser","password":"%2"})")
                  .arg(guarded.port())
                  .arg(password));
    request();
    EXPECT_EQ(guarded.tunnels(), 1);
    // Goes through the records of all levels captured since the start of the test, which cover the
    // save and the request with credentials. The password must not appear in the text of one of
    // them.
    for (const auto& log : logs.atLeast(LogLevel::ALL)) {
        EXPECT_FALSE(log.toString().contains(password)) << log.toString().toStdString();
    }

    // An IPv6 proxy, written in brackets.
    fill("[::1]", QString::number(guarded.port()), QStringLiteral("proxyuser"), password);
    // No request follows here; the check is on the route alone. The brackets belong to the way the
    // address is typed and must be gone in the host name: "[::1]" becomes "::1".
    EXPECT_TRUE(runTask(again.saveFlow()));
    EXPECT_EQ(ProxiedHttpOverrides::current()->proxy().hostName(), QStringLiteral("::1"));
}

TEST_F(SettingsPageTest, LoadingFillsTheFieldsAndLeavingReleasesThem) {
    // The switch lives in the preferences and the other values in the keyring, so both are written
    // before the page opens. Loading has to bring the two together.
    Preferences().setBool(Preferences::useProxy, true);
    runTask(
        SecretStore::write(SecretStoreKeys::proxyConfig,
                           R"({"address":"proxy.example","port":"3128","username":"u","password":"p4ss"})"));
    auto& shown = openPage();
    EXPECT_TRUE(shown.isProxyOn());
    EXPECT_EQ(shown.address(), "proxy.example");
    EXPECT_EQ(shown.port(), "3128");
    EXPECT_EQ(shown.username(), "u");
    EXPECT_EQ(shown.password(), "p4ss");
    EXPECT_TRUE(shown.fieldErrors().allValid());
    // Leaving the page empties all four fields, so the credentials don't stay in a page that is no
    // longer shown. They come back from the keyring with the next load.
    shown.hide();
    EXPECT_TRUE(shown.address().isEmpty() && shown.port().isEmpty() && shown.username().isEmpty() &&
                shown.password().isEmpty());

    // A record that cannot be read: logged without its content; the page stays usable, fields empty.
    const LogWatch logs;
    // The text is broken JSON that contains the password, so a parser error quoting its input
    // would give it away. The checks below look for "p4ss" in the logged exception and still want
    // a stack trace.
    runTask(SecretStore::write(SecretStoreKeys::proxyConfig, QStringLiteral("{not json p4ss")));
    auto& again = openPage();
    const auto failed = logs.records(QStringLiteral("Error loading proxy config"), LogLevel::ERROR);
    ASSERT_FALSE(failed.empty());
    EXPECT_FALSE(failed.front().exception.value_or(QString()).contains("p4ss"));
    EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
    EXPECT_TRUE(again.address().isEmpty());
    // The switch is read from the preferences and so survives the unreadable record. With the
    // proxy on and the fields empty, the page shows the usual messages for required fields.
    EXPECT_TRUE(again.isProxyOn());
    EXPECT_EQ(again.portMessage(), QStringLiteral("A valid port is required"));
}

TEST_F(SettingsPageTest, ChoosingALanguageStoresItAndSwitchesAtOnce) {
    // SetUp has already made an English App. The language is handed over when an App is built, so
    // a second one replaces it here.
    makeApp(QStringLiteral("de"));
    auto& shown = openPage();
    // Puts a translated message on the page: with the proxy on and no port entered, the port is
    // required. The same message must then change its language without any change to the fields.
    shown.switchProxy(true);
    EXPECT_EQ(shown.language(), "de");
    EXPECT_EQ(shown.portMessage(), QStringLiteral("Ein gültiger Port ist erforderlich"));

    int notified = 0;
    QObject::connect(&shown, &SettingsPage::messagesChanged, [&] { ++notified; });
    shown.chooseLanguage(QStringLiteral("en"));
    EXPECT_EQ(Preferences().getString(Preferences::locale), QStringLiteral("en"));
    EXPECT_EQ(app->theme()->locale(), QStringLiteral("en"));
    EXPECT_EQ(app->language(), "en");
    EXPECT_EQ(shown.language(), "en");
    // At least one signal is needed for bound texts to be read again; the number is left open,
    // since several notifications do no harm.
    EXPECT_GE(notified, 1);
    EXPECT_EQ(shown.portMessage(), QStringLiteral("A valid port is required"));

    // A choice without value keeps the language.
    shown.chooseLanguage(QString());
    // A null string must change neither the language in use nor the stored one, so both are
    // checked.
    EXPECT_EQ(app->language(), "en");
    EXPECT_EQ(Preferences().getString(Preferences::locale), QStringLiteral("en"));
}

TEST_F(SettingsPageTest, ResetEmptiesTheKeyringRemovesEduroamAndOpensTheLoginScreen) {
    Startup::registerPlatformServices();
    signIn();
    // The count before the install is the baseline. With 2 connections at the start, 3 are
    // expected after the install and 2 again after the reset, so connections that were already
    // there don't disturb the test.
    const int before = savedConnections();
    ASSERT_GE(before, 0) << "NetworkManager answers";
    const auto profile = runTask(PFXProfile::requestProfile(Api::instance(), QStringLiteral("Test device")));
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    ASSERT_EQ(savedConnections(), before + 1);
    // Together with the tokens from signIn and the profile just requested, these two records give
    // each key in the list below an entry. Without them, finding a key empty after the reset would
    // prove nothing.
    runTask(SecretStore::write(SecretStoreKeys::proxyConfig,
                               R"({"address":"127.0.0.1","port":"1","username":"u","password":"p4ss"})"));
    runTask(SecretStore::write(SecretStoreKeys::cert, QString::fromStdString(dev->makeLegacyCertRecord())));
    Preferences preferences;
    // These preferences have to survive: the reset deletes the keyring's content and the eduroam
    // connection but keeps appearance, language and the proxy switch.
    preferences.setBool(Preferences::darkmode, true);
    preferences.setString(Preferences::locale, QStringLiteral("de"));
    preferences.setBool(Preferences::useProxy, false);
    // Puts an override in place so the null pointer expected at the end shows that the reset
    // removed it.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
    app->removeAllAndPush(App::Route::Home);
    auto& shown = openPage();

    // Cancel: nothing happens.
    shown.reset();
    auto* question = waitForDialog(*app->dialogs());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), QStringLiteral("Please confirm"));
    EXPECT_EQ(question->body(),
              QStringLiteral("All application data and the configured eduroam profile will be "
                             "deleted. This is not reversible."));
    press(*app->dialogs(), QStringLiteral("Cancel"));
    // That nothing happens can't be waited for with a condition, so this gives a reset started by
    // mistake a fixed time to show itself before the route and the stored profile are checked.
    QTest::qWait(200);
    EXPECT_EQ(app->currentRoute(), App::Route::Home);
    EXPECT_TRUE(stored(SecretStoreKeys::userProfile).has_value());

    shown.reset();
    ASSERT_NE(waitForDialog(*app->dialogs()), nullptr);
    press(*app->dialogs(), QStringLiteral("Confirm"));
    ASSERT_TRUE(
        waitUntil([&] { return app->currentRoute() == App::Route::Login; }, std::chrono::seconds(20)));
    EXPECT_NE(qobject_cast<LandingPage*>(app->currentScreen()), nullptr);
    EXPECT_EQ(qobject_cast<MainPage*>(app->currentScreen()), nullptr) << "the main window is gone";
    for (const auto& key :
         {SecretStoreKeys::accessToken, SecretStoreKeys::refreshToken, SecretStoreKeys::idToken,
          SecretStoreKeys::userProfile, SecretStoreKeys::cert, SecretStoreKeys::proxyConfig}) {
        EXPECT_EQ(stored(key), std::nullopt) << key.toStdString();
    }
    // Api::instance() keeps the tokens in memory as well, so an empty keyring is not enough: the
    // client could go on using the old session.
    EXPECT_EQ(Api::instance().accessToken(), std::nullopt) << "the session held in memory is dropped";
    EXPECT_EQ(Api::instance().refreshToken(), std::nullopt);
    // Polled because the login screen may appear before NetworkManager has dropped the connection.
    // A failed query gives -1 and can't match, since the baseline was checked to be at least 0.
    EXPECT_TRUE(waitUntil([&] { return savedConnections() == before; }, std::chrono::seconds(20)))
        << "the eduroam connection is removed";
    // The count alone would also fit if some other connection had been removed, so this asks about
    // eduroam itself.
    const auto absent = test::eduroamAbsent();
    EXPECT_TRUE(absent.accepted()) << absent;
    EXPECT_EQ(preferences.getBool(Preferences::darkmode), true);
    EXPECT_EQ(preferences.getString(Preferences::locale), QStringLiteral("de"));
    EXPECT_EQ(preferences.getBool(Preferences::useProxy), false);
    EXPECT_EQ(ProxiedHttpOverrides::current(), nullptr) << "the route is the environment's again";
    EXPECT_EQ(app.exits->size(), 0u);
}

namespace {

// The log export into a download directory of its own, which the real xdg-user-dir names.
class LogExportTest : public SettingsPageTest {
protected:
    // The base class goes first and builds the App; the download directory has to be known only
    // when a test exports.
    void SetUp() override {
        SettingsPageTest::SetUp();
        ASSERT_TRUE(downloads.isValid());
        QFile dirs(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("user-dirs.dirs"));
        // WriteOnly truncates the file, so the entry of the test before is replaced, not added to.
        // The QFile closes when SetUp returns, and with that the line is on disk before the first
        // export.
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads.path().toUtf8() + "\"\n");
    }

    QStringList exported() const { return QDir(downloads.path()).entryList(QDir::Files); }

    // Presses "Export log file" and answers the information dialog; the file's path, or nothing when no
    // dialog came.
    std::optional<QString> exportAndConfirm() {
        // Needs a page, so openPage() must have run. The title and the start of the text are
        // checked without stopping; the path is what follows the prefix, and the dialog is closed
        // so that the next one is the newest.
        page->exportLogs();
        auto* dialog = waitForDialog(*app->dialogs());
        if (!dialog) {
            return std::nullopt;
        }
        EXPECT_EQ(dialog->title(), QStringLiteral("Information"));
        const QString prefix = QStringLiteral("Log file exported to ");
        EXPECT_TRUE(dialog->body().startsWith(prefix)) << dialog->body().toStdString();
        const QString path = dialog->body().mid(prefix.size());
        press(*app->dialogs(), QStringLiteral("Ok"));
        return path;
    }

    QTemporaryDir downloads;
};

} // namespace

TEST_F(LogExportTest, RecordsOldestFirstInAFileNamedAfterTheTime) {
    const LogWatch logs;
    for (const char* text : {"first export record", "second export record", "third export record"}) {
        MyLogger::info(QString::fromUtf8(text));
    }
    // Makes sure that the last of the three records has arrived before the export starts;
    // otherwise the file could lack it.
    ASSERT_FALSE(logs.records(QStringLiteral("third export record")).empty());
    openPage();
    const auto path = exportAndConfirm();
    ASSERT_TRUE(path);
    ASSERT_EQ(exported().size(), 1);
    EXPECT_EQ(*path, downloads.path() + "/" + exported().front());
    // Matches names such as "velumi_connect_log_2024-01-31 09_05_07.123.log". The fraction has
    // three digits, or six with microseconds, and underscores stand where a time usually has
    // colons.
    const QRegularExpression name(
        QStringLiteral(R"(^velumi_connect_log_\d{4}-\d{2}-\d{2} \d{2}_\d{2}_\d{2}\.\d{3}(\d{3})?\.log$)"));
    EXPECT_TRUE(name.match(exported().front()).hasMatch()) << exported().front().toStdString();
    EXPECT_FALSE(exported().front().contains(':'));
    const QFileDevice::Permissions mode = QFile::permissions(*path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_TRUE(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
    // The mask covers all rights of group and others, so a single one of them fails the check. The
    // owner's read and write rights are checked separately, because an empty mode would pass this
    // line.
    EXPECT_EQ(mode & others, QFileDevice::Permissions())
        << "the exported log must be readable by the user only";

    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    QString expected;
    // The expected text is built from the store after the export, one record after the other with
    // a line break behind each. The comparison also fails if a record is added between the export
    // and this read.
    for (const Log& log : runTask(LogsProvider::instance().getAll())) {
        expected += log.toString() + "\n";
    }
    EXPECT_EQ(content, expected);
    // The search text includes the end of the record, two spaces and an empty line, so the layout
    // between records is checked along with the order.
    const auto first = content.indexOf("first export record  \n\n");
    EXPECT_GE(first, 0);
    EXPECT_LT(first, content.indexOf("second export record  \n\n"));
    EXPECT_LT(content.indexOf("second export record"), content.indexOf("third export record"));
}

namespace {

// A file manager on the test's session bus, on a connection of its own: it records the ShowItems
// calls of org.freedesktop.FileManager1 and answers them.
class FakeFileManager : public QDBusVirtualObject {
public:
    FakeFileManager()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"))) {
        // The object is registered before the name, so a caller that finds the service on the bus
        // also finds something to answer it.
        EXPECT_TRUE(m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this));
        EXPECT_TRUE(m_bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }
    ~FakeFileManager() override {
        // Gives the name back, so an export after this object's lifetime finds no file manager of
        // its making and has to take the other way.
        m_bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // ShowItems takes a list of URIs and a startup id, hence the two arguments. The reply
        // matters too: without it the caller would wait for its timeout. Other messages return
        // false and are left to Qt to answer.
        if (message.member() == QLatin1String("ShowItems") && message.arguments().size() == 2) {
            shown << message.arguments().at(0).toStringList();
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    QStringList shown;

private:
    QDBusConnection m_bus;
};

} // namespace

// "Show in folder" asks the desktop's file manager to show the file; without one, the folder is opened
// with xdg-open.
TEST_F(LogExportTest, ShowInFolderAsksTheFileManagerElseOpensTheFolder) {
    QTemporaryDir bin;
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n");
    // The script must be closed before it is started: the text is flushed by then, and Linux
    // refuses to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The directory goes in front, so this xdg-open is found before an installed one. The rest of
    // PATH stays because the script itself needs dirname.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    openPage();

    const auto exportAndShow = [&]() -> QString {
        page->exportLogs();
        auto* dialog = waitForDialog(*app->dialogs());
        if (!dialog) {
            return {};
        }
        EXPECT_EQ(dialog->buttons(), (QStringList{QStringLiteral("Show in folder"), QStringLiteral("Ok")}));
        const QString file = dialog->body().mid(QStringLiteral("Log file exported to ").size());
        press(*app->dialogs(), QStringLiteral("Show in folder"));
        return file;
    };
    {
        // The file manager exists in this block alone. The export after it runs without one, which
        // is what leads to xdg-open.
        FakeFileManager fileManager;
        const QString file = exportAndShow();
        ASSERT_FALSE(file.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return !fileManager.shown.isEmpty(); }, std::chrono::seconds(10)));
        // The file manager gets a URI, not a path. The file name has a space between date and
        // time, so the encoding is really tested: "2024-01-31 09_05" must arrive as
        // "2024-01-31%2009_05".
        EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        EXPECT_FALSE(QFile::exists(bin.filePath(QStringLiteral("opened")))) << "the file manager took it";
    }
    const QString file = exportAndShow();
    ASSERT_FALSE(file.isEmpty());
    QFile opened(bin.filePath(QStringLiteral("opened")));
    // The shell creates the file before printf fills it, so existing is not enough; the size must
    // be above zero before the content is read.
    ASSERT_TRUE(waitUntil([&] { return opened.exists() && opened.size() > 0; }, std::chrono::seconds(10)));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), downloads.path()) << "the folder, opened with xdg-open";
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());
    // The environment belongs to the whole process, so PATH is put back for the tests that follow.
    qputenv("PATH", path);
}

TEST_F(LogExportTest, EmptyLogStillCreatesTheNamedFile) {
    LogsProvider::instance().deleteByFilter(LogFilter());
    // The deletion may finish after the call returns, so the test polls until the store is empty.
    // Opening the page and exporting must then add no record that ends up in the file, as its size
    // is expected to be 0.
    ASSERT_TRUE(waitUntil([] { return runTask(LogsProvider::instance().getAll()).empty(); }));
    openPage();
    const auto path = exportAndConfirm();
    ASSERT_TRUE(path);
    EXPECT_TRUE(QFile::exists(*path));
    EXPECT_EQ(QFileInfo(*path).size(), 0);
}

namespace {

// The page drawn offscreen in English and German.
class SettingsPageViewTest : public ::testing::TestWithParam<QString> {
protected:
    // Takes the App through a real start: prepare the window, run, wait until it is exposed, then
    // open the main window and choose the settings page. The drawn reset button shows that the
    // page is there, so the tests can look up items at once.
    void SetUp() override {
        Api::resetForTesting();
        // The preference saves of the run before land first (they are written on the pool).
        QThreadPool::globalInstance()->waitForDone();
        QFile::remove(Preferences().filePath());
        App::Options options = test::appOptions(GetParam(), AppTheme::ThemeMode::light);
        options.exit = [](int) {};
        app = std::make_unique<App>(std::move(options));
        Startup::prepareWindow(*app->windowManager());
        app->run();
        window = qobject_cast<QQuickWindow*>(app->windowManager()->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        app->replace(App::Route::Home);
        qobject_cast<MainPage*>(app->currentScreen())->setSelectedIndex(MainPage::settingsIndex);
        ASSERT_TRUE(waitUntil([&] { return test::findItem(window, "resetButton") != nullptr; }));
    }

    // The App goes before the shared state is reset. The window pointer is invalid from then on,
    // as the window belongs to the App's window manager.
    void TearDown() override {
        app.reset();
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        // The switch's saves run on the pool: the next case's empty preferences must not get them.
        QThreadPool::globalInstance()->waitForDone();
    }

    bool german() const { return GetParam() == "de"; }
    QString tr(const char* english, const char* deutsch, bool inGerman) const {
        return QString::fromUtf8(inGerman ? deutsch : english);
    }
    // Picks the text for the language the case was started with. After a switch of language the
    // version with three arguments is needed, because the test parameter doesn't change.
    QString tr(const char* english, const char* deutsch) const { return tr(english, deutsch, german()); }

    void typeInto(const char* field, const QString& text) {
        auto* item = test::findItem(window, field);
        ASSERT_NE(item, nullptr) << field;
        // The key events go to the window, which passes them to the item with focus, so the field
        // must have it first. Typing adds to what is there and doesn't replace it, and toLatin1
        // limits the text to Latin-1 characters.
        item->forceActiveFocus();
        for (const QChar character : text) {
            QTest::keyClick(window, character.toLatin1());
        }
    }

    std::unique_ptr<App> app;
    QQuickWindow* window = nullptr;
};

} // namespace

TEST_P(SettingsPageViewTest, TextsFieldsMessagesAndLanguage) {
    using test::findItem;
    using test::textOf;
    EXPECT_EQ(textOf(window, "pageTitle"), tr("Settings", "Einstellungen"));
    EXPECT_EQ(textOf(window, "resetButton"), tr("Reset this app", "Die App zurücksetzen"));
    EXPECT_EQ(textOf(window, "languageLabel"), tr("Language", "Sprache"));
    EXPECT_EQ(findItem(window, "languageChoice")->property("displayText").toString(),
              german() ? "Deutsch" : "English");
    EXPECT_EQ(textOf(window, "proxyLabel"), tr("Use a proxy server", "Einen Proxy nutzen"));
    EXPECT_EQ(textOf(window, "proxySwitch"), tr("Off", "Aus"));
    EXPECT_EQ(textOf(window, "saveButton"), tr("Save", "Speichern"));
    EXPECT_EQ(textOf(window, "logsLabel"), tr("Logs", "Log daten"));
    EXPECT_EQ(textOf(window, "exportButton"), tr("Export log file", "Log daten exportieren"));
    const QStringList texts = test::visibleTexts(window);
    for (const auto& label : {tr("Address", "Addresse"), QStringLiteral("Port"),
                              tr("Username", "Benutzername"), tr("Password", "Passwort")}) {
        EXPECT_TRUE(texts.contains(label)) << label.toStdString();
    }
    for (const char* field : {"addressField", "portField", "usernameField", "passwordField"}) {
        EXPECT_FALSE(findItem(window, field)->isEnabled()) << field << " is off with the proxy";
    }
    EXPECT_EQ(findItem(window, "passwordField")->property("echoMode").toInt(), 2) << "TextInput.Password";
    // An item that isn't shown is expected as a null pointer here, and the same way of checking
    // serves for the messages further down.
    EXPECT_EQ(findItem(window, "addressScheme"), nullptr);
    EXPECT_EQ(test::controlsWithoutAccessibleName(window), QStringList());

    // Proxy on: the fields open, "http://" stands before the address, the messages say what is missing.
    test::click(window, findItem(window, "proxySwitch"));
    ASSERT_TRUE(waitUntil([&] { return textOf(window, "proxySwitch") == tr("On", "An"); }));
    EXPECT_TRUE(findItem(window, "addressField")->isEnabled());
    EXPECT_EQ(textOf(window, "addressScheme"), "http://");
    EXPECT_EQ(textOf(window, "addressMessage"),
              tr("A valid proxy address is required", "Eine gültige Adresse ist erforderlich"));
    EXPECT_EQ(textOf(window, "portMessage"),
              tr("A valid port is required", "Ein gültiger Port ist erforderlich"));
    typeInto("portField", QStringLiteral("80a"));
    EXPECT_EQ(textOf(window, "portMessage"), tr("Invalid value for port", "Ungültiger Port"));
    typeInto("usernameField", QStringLiteral("user"));
    EXPECT_EQ(textOf(window, "passwordMessage"),
              tr("Please enter a password", "Bitte ein Password eingeben"));
    typeInto("passwordField", QStringLiteral("hidden"));
    EXPECT_EQ(findItem(window, "passwordMessage"), nullptr);
    // The field's displayText is what is drawn; for the typed "hidden" it must differ from the
    // plain text.
    EXPECT_NE(findItem(window, "passwordField")->property("displayText").toString(),
              QStringLiteral("hidden"));
    // Each message also is its field's accessible description.
    const auto description = [&](const char* field) {
        auto* accessible = QAccessible::queryAccessibleInterface(findItem(window, field));
        return accessible ? accessible->text(QAccessible::Description) : QStringLiteral("<none>");
    };
    EXPECT_EQ(description("portField"), tr("Invalid value for port", "Ungültiger Port"));
    typeInto("addressField", QStringLiteral("proxy example"));
    const QString notAHost =
        tr("Enter a host name (e.g. proxy.example.org), an IPv4 address or an IPv6 address "
           "in brackets, without spaces or a path",
           "Geben Sie einen Hostnamen (z. B. proxy.example.org), eine IPv4-Adresse oder eine "
           "IPv6-Adresse in eckigen Klammern ein, ohne Leerzeichen oder Pfad");
    EXPECT_EQ(textOf(window, "addressMessage"), notAHost);
    EXPECT_EQ(description("addressField"), notAHost);
    // The focus is still in the address field. Selecting all and deleting clears "proxy example",
    // which the next typed text would otherwise be added to.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    typeInto("addressField", QStringLiteral("proxy.example"));
    EXPECT_EQ(findItem(window, "addressMessage"), nullptr);
    EXPECT_EQ(description("addressField"), QString());
    EXPECT_EQ(test::controlsWithoutAccessibleName(window), QStringList());

    // The reset asks first.
    test::click(window, findItem(window, "resetButton"));
    auto* question = waitForDialog(*app->dialogs());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), tr("Please confirm", "Bitte bestätigen"));
    EXPECT_EQ(question->body(),
              tr("All application data and the configured eduroam profile will be deleted. This "
                 "is not reversible.",
                 "Alle Anwendungsdaten und konfigurierten profile werden entfernt. Dies ist "
                 "irreversibel."));
    press(*app->dialogs(), tr("Cancel", "Abbrechen"));

    // The other language: every text of the page and the window at once, the fields as they were.
    auto* page = qobject_cast<SettingsPage*>(qobject_cast<MainPage*>(app->currentScreen())->page());
    ASSERT_NE(page, nullptr);
    page->chooseLanguage(german() ? "en" : "de");
    const bool nowGerman = !german();
    // Waits for one text to change and then checks the others without waiting, so they have to
    // switch together with the title.
    ASSERT_TRUE(
        waitUntil([&] { return textOf(window, "pageTitle") == tr("Settings", "Einstellungen", nowGerman); }));
    EXPECT_EQ(textOf(window, "resetButton"), tr("Reset this app", "Die App zurücksetzen", nowGerman));
    // The port field still holds "80a", so its message remains and must now appear in the new
    // language, while the address typed before is kept.
    EXPECT_EQ(textOf(window, "portMessage"), tr("Invalid value for port", "Ungültiger Port", nowGerman));
    EXPECT_EQ(textOf(window, "paneItem1"), tr("My Account", "Mein Account", nowGerman));
    EXPECT_EQ(findItem(window, "languageChoice")->property("displayText").toString(),
              nowGerman ? "Deutsch" : "English");
    EXPECT_EQ(textOf(window, "addressField"), "proxy.example");
    EXPECT_EQ(Preferences().getString(Preferences::locale), nowGerman ? "de" : "en");
}

// Runs each TEST_P of this fixture once per language, including the one defined below, and uses
// the language code as the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Languages, SettingsPageViewTest,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("de")),
                         [](const auto& info) { return info.param.toStdString(); });

// The reminder switch: on by default; a click stores the preference "expiryReminder" that
// velumi-desktop --check-expiry reads.
TEST_P(SettingsPageViewTest, ExpiryReminderSwitchStoresThePreference) {
    using test::findItem;
    using test::textOf;
    EXPECT_EQ(textOf(window, "expiryReminderLabel"),
              tr("Remind me before my profile expires", "Vor dem Ablauf meines Profils erinnern"));
    EXPECT_EQ(textOf(window, "expiryReminderSwitch"), tr("On", "An"));
    // The switch shows "On" although nothing is stored, so a missing preference has to be treated
    // as on. Showing the page must not write the default.
    EXPECT_FALSE(Preferences().getBool(Preferences::expiryReminder).has_value());

    test::click(window, findItem(window, "expiryReminderSwitch"));
    ASSERT_TRUE(waitUntil([&] { return textOf(window, "expiryReminderSwitch") == tr("Off", "Aus"); }));
    EXPECT_EQ(Preferences().getBool(Preferences::expiryReminder), false);

    test::click(window, findItem(window, "expiryReminderSwitch"));
    ASSERT_TRUE(waitUntil([&] { return textOf(window, "expiryReminderSwitch") == tr("On", "An"); }));
    // Switching back stores true explicitly and doesn't remove the entry, so from the first click
    // on the preference has a value.
    EXPECT_EQ(Preferences().getBool(Preferences::expiryReminder), true);
    EXPECT_EQ(test::controlsWithoutAccessibleName(window), QStringList());
}
