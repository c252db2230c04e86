// The home page's state object against the local provisioning service and the private keyring: what
// a load decides from the service's list and the stored device profile, the info bars of a failed load,
// and when the page loads.

#include "ConnectProxy.h"
#include "ProfileScreensFixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace test;

namespace {

class HomePageTest : public ProfileScreensTest {
protected:
    // Keeps the order of the tiles, so one comparison of lists checks their number, their order
    // and that no other profile is shown.
    static QStringList tileSerials(const HomePage* home) {
        QStringList serials;
        for (const auto* tile : home->tiles()) {
            serials << tile->serial();
        }
        return serials;
    }
};

} // namespace

TEST_F(HomePageTest, WithoutStoredProfileEveryListedProfileIsATile) {
    signIn();
    // Both profiles are issued at the service and none is put into the keyring, which is what
    // makes the status None.
    const auto phone = issueProfile(QStringLiteral("Phone"));
    const auto tablet = issueProfile(QStringLiteral("Tablet"));
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->content(), HomePage::Content::Loaded);
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->profileStatus(), ProfileStatus::None);
    EXPECT_FALSE(home->localProfile());
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::None);
    EXPECT_EQ(tileSerials(home), (QStringList{phone.serial, tablet.serial})) << "in the order of the list";
    EXPECT_EQ(home->tiles().front()->nameText(), QStringLiteral("Phone"));
    // This record marks a load whose result reached the page. Later tests take its absence as
    // proof that a load was dropped.
    EXPECT_FALSE(logs.records(QStringLiteral("Called home snapshot builder"), LogLevel::INFO).empty());
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
}

TEST_F(HomePageTest, ListedDeviceProfileIsValidAndShownOnlyInTheCard) {
    signIn();
    const auto phone = issueProfile(QStringLiteral("Phone"));
    auto device = requestDeviceProfile(QStringLiteral("Laptop"));
    // The state depends on the list alone: a listed profile whose expiry has passed is still valid.
    device.expirationTime = QDateTime::currentDateTimeUtc().addDays(-1);
    // Overwrites the local record alone, so the past expiry is known to this device and the list
    // still contains the serial.
    runTask(SecretStore::write(SecretStoreKeys::userProfile, QString::fromStdString(device.toJson().dump())));
    // Renamed on another device: the load takes over the service's name.
    Profile listed = device;
    // The renaming is done through a copy, so the stored record keeps its old name. The new name
    // can then reach the card only from the service.
    runTask(listed.setName(Api::instance(), QStringLiteral("Renamed elsewhere")));

    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->profileStatus(), ProfileStatus::Valid);
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::Valid);
    EXPECT_EQ(home->card()->serial(), device.serial);
    EXPECT_EQ(home->card()->nameText(), QStringLiteral("Renamed elsewhere"));
    // Read from the keyring and not from the page, which shows that the load wrote the refreshed
    // profile back.
    EXPECT_EQ(runTask(Api::instance().getLocalUserPFXProfile())->name, QStringLiteral("Renamed elsewhere"))
        << "the refreshed record is stored";
    // The service lists two profiles, but the one matching the stored serial belongs to the card
    // and is left out of the tiles.
    EXPECT_EQ(tileSerials(home), QStringList{phone.serial});

    // A failed refresh of the device profile only costs its fresh name.
    dev->forceNext({.path = "/api/profile/" + device.serial.toStdString(),
                    .method = "GET",
                    .kind = ForcedAnswer::Kind::drop,
                    .times = 5});
    // The forced drops hit the request for the single profile, not the list at /api/profile. The
    // status is decided from the list and therefore stays Valid.
    home->refresh();
    ASSERT_TRUE(waitForLoad(home));
    EXPECT_EQ(home->content(), HomePage::Content::Loaded);
    EXPECT_EQ(home->profileStatus(), ProfileStatus::Valid);
    // The log covers both loads of this test, so a count of one also shows that the first load
    // logged no such warning.
    const auto warnings = logs.records(QStringLiteral("Error updating installed profile"), LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings.front().exception.value_or(QString()).contains(QStringLiteral("internetFailure")));
    EXPECT_FALSE(warnings.front().stacktrace) << "logged without a stack trace";
}

TEST_F(HomePageTest, StoredProfileMissingFromTheListIsExpiredRevokedAndNoTile) {
    signIn();
    const auto phone = issueProfile(QStringLiteral("Phone"));
    const auto device = requestDeviceProfile();
    // Revoking at the service takes the profile off the list but leaves the keyring record in
    // place. A stored serial that the list lacks is what gives Invalid.
    revokeElsewhere(device);
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->profileStatus(), ProfileStatus::Invalid);
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::Invalid);
    EXPECT_EQ(home->card()->createdOn(), QStringLiteral("n/a"));
    // The missing profile does not come back as a tile; the card is the one place where it
    // appears.
    EXPECT_EQ(tileSerials(home), QStringList{phone.serial});
}

TEST_F(HomePageTest, FailedLoadsShowTheirInfoBar) {
    signIn();
    // This first load has to succeed, because the connection case below expects its card to be
    // kept.
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    using Kind = ForcedAnswer::Kind;
    // The connection case comes first, while the card from openHome still exists; the two status
    // cases end without a card. Status 500 and 403 lead to the same failure, severity and text, so
    // the page distinguishes a missing connection from an error answer but not one error status
    // from another.
    const struct {
        const char* what;
        ForcedAnswer forced;
        HomePage::Failure failure;
        HomePage::InfoSeverity severity;
        const char* title;
        const char* text;
    } cases[] = {
        {"no connection",
         {.path = "/api/profile", .method = "GET", .kind = Kind::drop, .times = 5},
         HomePage::Failure::NoConnection,
         HomePage::InfoSeverity::Warning,
         "Connection error",
         "We couldn't reach our server. Please check your internet connection and try again"},
        {"server failure",
         {.path = "/api/profile", .method = "GET", .kind = Kind::status, .status = 500},
         HomePage::Failure::Other,
         HomePage::InfoSeverity::Error,
         "Error",
         "Something went wrong. Please try again later or try restarting your device"},
        {"client failure",
         {.path = "/api/profile", .method = "GET", .kind = Kind::status, .status = 403},
         HomePage::Failure::Other,
         HomePage::InfoSeverity::Error,
         "Error",
         "Something went wrong. Please try again later or try restarting your device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dev->forceNext(c.forced);
        // Created anew for each case and before the refresh, so the count of one below refers to
        // this load alone.
        const LogWatch watch;
        home->refresh();
        ASSERT_TRUE(waitForLoad(home));
        // Forced answers that the load did not use up would otherwise reach the next case or the
        // final refresh.
        dev->resetScenario();
        // A lost connection still ends as Loaded, with failure() telling it apart from a good
        // load. Other errors end as Failed.
        EXPECT_EQ(home->content(), c.failure == HomePage::Failure::NoConnection ? HomePage::Content::Loaded
                                                                                : HomePage::Content::Failed);
        EXPECT_EQ(home->failure(), c.failure);
        if (c.failure == HomePage::Failure::NoConnection) {
            // After the first load: its card stays, marked as not refreshed, under the info bar.
            EXPECT_NE(home->card(), nullptr);
            EXPECT_TRUE(home->isNotRefreshed());
        } else {
            EXPECT_EQ(home->card(), nullptr) << "the info bar stands alone";
            EXPECT_TRUE(home->tiles().isEmpty());
        }
        // The info bar values are read by name through Qt's property system. A renamed property
        // would still compile here and show up as an invalid QVariant at run time.
        EXPECT_EQ(home->property("infoSeverity").value<HomePage::InfoSeverity>(), c.severity);
        EXPECT_EQ(home->property("infoTitle").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(home->property("infoText").toString(), QString::fromUtf8(c.text));
        // Logging in again would not help with these failures; the button is expected for an
        // expired session, which has its own test below.
        EXPECT_FALSE(home->property("infoHasLogin").toBool());
        const auto failed = watch.records(QStringLiteral("Failed to fetch profiles"), LogLevel::ERROR);
        ASSERT_EQ(failed.size(), 1u);
        // value_or turns a missing stack trace into an empty string, so both a missing and an
        // empty one fail. The warning for a single profile, in contrast, is expected without a
        // trace.
        EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
    }

    // The refresh button loads again.
    home->refresh();
    // No answer is forced any more, so this load shows that the page recovers from the Failed
    // state left by the last case.
    ASSERT_TRUE(waitForLoad(home));
    EXPECT_EQ(home->content(), HomePage::Content::Loaded);
}

// A proxy that refuses, asks for other credentials or closes the tunnel: the info bar names it and
// sends the user to the proxy settings, in both languages; the card and the tiles of the last load
// stay, marked as not refreshed; the technical cause is logged once.
TEST_F(HomePageTest, FailuresAtTheProxyNameItAndKeepTheLastState) {
    // The expected header is built as in HTTP Basic authentication, from the Base64 form of user
    // name, colon and password. The "407" case sends the same user with another password.
    const test::ConnectProxy guarded("Basic " + QByteArray("user:right").toBase64());
    test::ConnectProxy closing;
    closing.setClosesTunnels(true);
    quint16 refusingPort = 0;
    {
        // Port 0 lets the system choose a free port. The inner block closes the listener again, so
        // the remembered port refuses connections when the loads run.
        QTcpServer vanished;
        ASSERT_TRUE(vanished.listen(QHostAddress::LocalHost, 0));
        refusingPort = vanished.serverPort();
    }
    const auto at = [](quint16 port) { return QStringLiteral("127.0.0.1:%1").arg(port); };
    // User and password are left out for the refusing and the closing proxy, so credentials play a
    // part in the "407" case alone.
    const auto config = [](quint16 port, std::optional<QString> user = {}, std::optional<QString> pw = {}) {
        return ProxyConfig{QStringLiteral("127.0.0.1"), QString::number(port), std::move(user), secretOf(pw)};
    };
    // The expected texts contain ports chosen at run time, so the table can be filled only after
    // the proxies are listening and the refusing port is known.
    const struct {
        const char* what;
        ProxyConfig config;
        QString en;
        QString de;
    } cases[] = {
        {"refusing", config(refusingPort),
         QStringLiteral("The proxy server %1 could not be reached. Check the proxy settings.")
             .arg(at(refusingPort)),
         QStringLiteral("Der Proxy-Server %1 ist nicht erreichbar. Bitte prüfen Sie die Proxy-Einstellungen.")
             .arg(at(refusingPort))},
        {"407", config(guarded.port(), QStringLiteral("user"), QStringLiteral("wrong")),
         QStringLiteral("The proxy server %1 did not accept the user name and password. Check the proxy "
                        "settings.")
             .arg(at(guarded.port())),
         QStringLiteral("Der Proxy-Server %1 hat den Benutzernamen und das Passwort nicht angenommen. Bitte "
                        "prüfen Sie die Proxy-Einstellungen.")
             .arg(at(guarded.port()))},
        {"closing the tunnel", config(closing.port()),
         QStringLiteral("The proxy server %1 closed the connection. Check the proxy settings.")
             .arg(at(closing.port())),
         QStringLiteral("Der Proxy-Server %1 hat die Verbindung geschlossen. Bitte prüfen Sie die "
                        "Proxy-Einstellungen.")
             .arg(at(closing.port()))},
    };
    // Signing in, issuing the profile and the first load all take place before a proxy is
    // installed. They provide the card and the tile that every failed load has to keep.
    signIn();
    const auto phone = issueProfile(QStringLiteral("Phone"));
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(tileSerials(home), QStringList{phone.serial});
    for (const auto& c : cases) {
        // Three proxies in two languages give six passes, each of which starts from a freshly
        // loaded page.
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("de")}) {
            SCOPED_TRACE(std::string(c.what) + " " + language.toStdString());
            // Installed before the language is set, because a change of language reloads the page
            // by itself and that load should take the proxy as well. The refresh below then
            // supersedes it.
            ProxiedHttpOverrides::install(ProxiedHttpOverrides(c.config));
            app->theme()->setLocale(language);
            const LogWatch watch;
            home->refresh();
            // The content alone cannot show that the load failed, since a good load and one that
            // failed at the proxy both end as Loaded. The log record is therefore awaited first.
            ASSERT_TRUE(waitUntil(
                [&] { return watch.records(QStringLiteral("Failed to fetch profiles")).size() == 1; },
                std::chrono::seconds(20)));
            ASSERT_TRUE(waitForLoad(home));
            EXPECT_EQ(home->failure(), HomePage::Failure::NoConnection);
            EXPECT_EQ(home->property("infoText").toString(), language == QLatin1String("en") ? c.en : c.de);
            EXPECT_EQ(home->content(), HomePage::Content::Loaded);
            EXPECT_TRUE(home->isNotRefreshed());
            ASSERT_NE(home->card(), nullptr) << "the card stays";
            EXPECT_EQ(tileSerials(home), QStringList{phone.serial}) << "the tiles stay";
            const auto failed = watch.records(QStringLiteral("Failed to fetch profiles"), LogLevel::ERROR);
            ASSERT_EQ(failed.size(), 1u) << "the technical cause is logged once";
            // The exception type belongs in the log; the check of the info text that follows makes
            // sure that it is not shown to the user.
            EXPECT_TRUE(failed.front().exception.value_or(QString()).contains(
                QStringLiteral("ExceptionType.internetFailure")));
            EXPECT_FALSE(home->property("infoText").toString().contains(QStringLiteral("Exception")));
            // Back to the direct route: the next load refreshes.
            ProxiedHttpOverrides::install(ProxiedHttpOverrides());
            home->refresh();
            // Loaded alone would already be true for the kept state, so the wait also asks for the
            // mark to be gone. As every pass ends on the direct route, no proxy is left installed
            // after the last one.
            ASSERT_TRUE(waitUntil(
                [&] { return home->content() == HomePage::Content::Loaded && !home->isNotRefreshed(); },
                std::chrono::seconds(20)));
        }
    }
}

TEST_F(HomePageTest, ExpiredSessionOffersLoginWhichShowsTheLoginScreen) {
    // Negative lifetimes mint tokens that ran out a minute ago. With all three expired, the
    // session cannot be renewed by a refresh.
    devservice::TokenLifetimes expired{std::chrono::seconds(-60), std::chrono::seconds(-60),
                                       std::chrono::seconds(-60)};
    storeTokens(dev->mintTokens(expired));
    // Initialising fails with these tokens, yet the app is still created and the home page opened,
    // so the expired session is reported by the page's own load.
    EXPECT_FALSE(initApi());
    createApp(QStringLiteral("de"));
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->content(), HomePage::Content::Failed);
    EXPECT_EQ(home->failure(), HomePage::Failure::SessionExpired);
    // An expired session shares the Warning severity with a lost connection, but its content is
    // Failed and it offers the login.
    EXPECT_EQ(home->property("infoSeverity").value<HomePage::InfoSeverity>(),
              HomePage::InfoSeverity::Warning);
    EXPECT_EQ(home->property("infoTitle").toString(), QStringLiteral("Verbindungsfehler"));
    EXPECT_EQ(home->property("infoText").toString(),
              QStringLiteral("Ihre Sitzung ist abgelaufen. Bitte erneut anmelden."));
    EXPECT_TRUE(home->property("infoHasLogin").toBool());

    // Logging in replaces the screen and may destroy the page. The QPointer then becomes null, and
    // the check below accepts either a destroyed or a hidden page.
    const QPointer<HomePage> page(home);
    home->login();
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    EXPECT_TRUE(!page || !page->isShown());
    EXPECT_TRUE(stored(SecretStoreKeys::refreshToken)) << "nothing is deleted before the login screen";
}

TEST_F(HomePageTest, EveryLoadShowsThePlaceholderForASecondAndOnlyTheLatestLoadCounts) {
    signIn();
    issueProfile(QStringLiteral("Phone"));
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    // Tracked: the new card may take the discarded card's address.
    const QPointer<ProfileCard> firstCard = home->card();

    // Started before the refresh, so the measured time covers the whole load. The placeholder has
    // to stay for at least 1000 ms even when the local service answers faster.
    QElapsedTimer timer;
    timer.start();
    home->refresh();
    // No event loop runs between the refresh and these checks, so the page has to drop its old
    // content within the call itself.
    EXPECT_EQ(home->content(), HomePage::Content::Loading);
    EXPECT_EQ(home->card(), nullptr) << "a reload discards the card and the tiles";
    EXPECT_TRUE(home->tiles().isEmpty());
    ASSERT_TRUE(waitForLoad(home));
    EXPECT_GE(timer.elapsed(), 1000);
    ASSERT_NE(home->card(), nullptr);
    // If the old card is already deleted, the pointer is null and the addresses need not be
    // compared.
    EXPECT_TRUE(firstCard.isNull() || home->card() != firstCard.data()) << "a new card";

    // The first of two loads answers late; the page keeps what the second load gave.
    dev->forceNext({.path = "/api/profile",
                    .method = "GET",
                    .kind = ForcedAnswer::Kind::delay,
                    .delay = std::chrono::milliseconds(1500)});
    home->refresh();
    // A condition that is never true makes waitUntil a pause that keeps the event loop running.
    // The 100 ms let the first request reach the service and take the forced delay before the
    // second one starts.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    home->refresh();
    // The second load starts at about 100 ms and shows its placeholder for a second, so it ends at
    // about 1100 ms. The delayed answer to the first load comes after 1500 ms and thus finds a
    // finished page.
    ASSERT_TRUE(waitForLoad(home));
    const auto* latest = home->card();
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(home->tiles().size(), 1);
    // Keeps the second load's own record, which may carry the current millisecond, out of the
    // watch created next.
    waitUntil([] { return false; }, std::chrono::milliseconds(20));
    const LogWatch late;
    // Watching from about 1120 ms to 2920 ms takes in the moment at which the late answer arrives.
    waitUntil([] { return false; }, std::chrono::milliseconds(1800));
    // Comparing the pointer shows that the card was not rebuilt, which equal texts on a new card
    // would hide.
    EXPECT_EQ(home->card(), latest) << "the late load is not bound to the content";
    EXPECT_EQ(home->content(), HomePage::Content::Loaded);
    EXPECT_TRUE(late.recordsAfterSettling(QStringLiteral("Called home snapshot builder")).empty());
}

TEST_F(HomePageTest, ChangingTheLanguageReloads) {
    signIn();
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    const QPointer<ProfileCard> card = home->card();
    // No refresh is called here: setting the locale has to start the load on its own, and the page
    // is expected to be Loading as soon as the call returns.
    app->theme()->setLocale(QStringLiteral("de"));
    EXPECT_EQ(home->content(), HomePage::Content::Loading);
    ASSERT_TRUE(waitForLoad(home));
    ASSERT_NE(home->card(), nullptr);
    EXPECT_TRUE(card.isNull() || home->card() != card.data()) << "a new card";
    EXPECT_EQ(home->content(), HomePage::Content::Loaded);
}

TEST_F(HomePageTest, LeavingThePageEndsItsLoadQuietly) {
    signIn();
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    auto* main = qobject_cast<MainPage*>(app->currentScreen());
    home->refresh();
    // Taken before the page is left, because the switch to the settings may delete it while its
    // load is still pending.
    const QPointer<HomePage> page(home);
    main->setSelectedIndex(MainPage::settingsIndex);
    EXPECT_TRUE(!page || !page->isShown());
    // Past the millisecond of the reload's own record.
    waitUntil([] { return false; }, std::chrono::milliseconds(20));
    const LogWatch watch;
    // A load shows its placeholder for at least a second, so after 1500 ms the abandoned one would
    // have finished and logged its record if it were still running.
    waitUntil([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_TRUE(watch.recordsAfterSettling(QStringLiteral("Called home snapshot builder")).empty());
    // Giving up the load must not look like a failure either, so neither a warning nor an error
    // may appear.
    EXPECT_TRUE(watch.atLeast(LogLevel::WARNING).empty());
}
