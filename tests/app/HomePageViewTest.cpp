// The home page drawn offscreen by its views, in English and German, with this device's profile and two
// other profiles of the user from the local provisioning service (the device's installed on the
// NetworkManager mock): the texts of the card and the tiles, the expander, the placeholder, the card
// without a profile, the card of a profile that is not set up on this computer and the info bar of a
// failed load.

#include "PageViews.h"
#include "ProfileScreensFixture.h"
#include "velumi_connect_desktop/Startup.h"
#include "velumi_connect_desktop/util/ProfileDate.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"

#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace test;

namespace {

class HomePageViewTest : public ProfileScreensTest, public ::testing::WithParamInterface<QString> {
protected:
    static void SetUpTestSuite() { NetworkManagerModule::registerOnChannel(); }

    void SetUp() override {
        ProfileScreensTest::SetUp();
        removeAllConnections();
        ASSERT_TRUE(initApi());
        phone = issueProfile(QStringLiteral("Phone"));
        tablet = issueProfile(QStringLiteral("Tablet"));
        device = requestDeviceProfile(QStringLiteral("Laptop"));
        ASSERT_TRUE(runTask(VelumiWifi::install(device)));
        // The App restores the session from the keyring as at a start of the program.
        Api::resetForTesting();
        createApp(GetParam());
        Startup::prepareWindow(*app->windowManager());
        app->run();
        window = qobject_cast<QQuickWindow*>(app->windowManager()->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(
            waitUntil([&] { return app->currentRoute() == App::Route::Home; }, std::chrono::seconds(20)));
        auto* main = qobject_cast<MainPage*>(app->currentScreen());
        ASSERT_NE(main, nullptr);
        home = qobject_cast<HomePage*>(main->page());
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitForLoad(home));
        QTest::qWait(100);
    }

    QString tr(const char* english, const char* deutsch) const {
        return QString::fromUtf8(GetParam() == QLatin1String("de") ? deutsch : english);
    }
    QString date(const QDateTime& time) const { return formatProfileDate(time, GetParam()); }

    int visibleCount(const QString& objectName) const {
        const auto items = visibleItems(window);
        return int(std::count_if(items.begin(), items.end(),
                                 [&](const QQuickItem* item) { return item->objectName() == objectName; }));
    }

    // Tab until the control with that accessible name has the focus.
    bool tabTo(const QString& name) {
        for (int step = 0; step < 40 && accessibleName(window->activeFocusItem()) != name; ++step) {
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::qWait(20);
        }
        return accessibleName(window->activeFocusItem()) == name;
    }

    // Presses the focused revoke button and confirms its question, by keyboard.
    ::testing::AssertionResult revokeByKeyboard() {
        QTest::keyClick(window, Qt::Key_Return);
        if (!waitForDialog(dialogs())) {
            return ::testing::AssertionFailure() << "no question";
        }
        QTest::keyClick(window, Qt::Key_Tab); // from Cancel to Confirm
        QTest::keyClick(window, Qt::Key_Return);
        return ::testing::AssertionSuccess();
    }

    PFXProfile phone;
    PFXProfile tablet;
    PFXProfile device;
    QQuickWindow* window = nullptr;
    HomePage* home = nullptr;
};

} // namespace

TEST_P(HomePageViewTest, DeviceProfileCardAndTheTilesOfTwoOtherProfiles) {
    EXPECT_EQ(textOf(window, "pageTitle"), QStringLiteral("Home")) << "the same in both languages";
    const auto texts = visibleTexts(window);
    const QStringList expected{
        QStringLiteral("Laptop"),
        tr("Valid", "Gültig"),
        tr("Created on", "Erstellt am") + ": " + date(device.creationTime),
        tr("Valid until", "Gültig bis") + ": " + date(device.expirationTime),
        device.serial,
        tr("Request new", "Neues anfordern"),
        tr("Reinstall", "Reinstallieren"),
        tr("Revoke", "Widerrufen"),
        tr("Other velumi profiles", "Andere velumi Profile"),
        QStringLiteral("Phone"),
        QStringLiteral("Tablet"),
        tr("Valid until", "Gültig bis") + ": " + date(phone.expirationTime),
        tr("More info", "Mehr informationen"),
    };
    for (const auto& text : expected) {
        EXPECT_TRUE(texts.contains(text))
            << text.toStdString() << " not in " << texts.join('|').toStdString();
    }
    EXPECT_EQ(visibleCount("moreInfo"), 2) << "one tile for each other profile";
    EXPECT_FALSE(texts.contains(phone.serial)) << "the expander is closed at first";
    EXPECT_EQ(visibleCount("createdOn"), 1);
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());

    // Opening "More info" of the first tile shows its creation date, serial number and "Revoke".
    click(window, findItem(window, "moreInfo"));
    ASSERT_TRUE(waitUntil([&] { return visibleCount("createdOn") == 2; }));
    const auto opened = visibleTexts(window);
    EXPECT_TRUE(opened.contains(tr("Created on", "Erstellt am") + ": " + date(phone.creationTime)));
    EXPECT_TRUE(opened.contains(phone.serial));
    EXPECT_FALSE(opened.contains(tablet.serial));
    EXPECT_EQ(visibleCount("revokeButton"), 2) << "the card's and the opened tile's";
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());

    EXPECT_EQ(controlsWithSharedAccessibleName(window), QStringList());

    // The name is text until the rename button puts an editable field in its place.
    EXPECT_EQ(findItem(window, "nameBox"), nullptr);
    EXPECT_EQ(textOf(window, "nameText"), QStringLiteral("Laptop"));
    click(window, findItem(window, "renameButton"));
    QQuickItem* nameBox = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        nameBox = findItem(window, "nameBox");
        return nameBox && nameBox->isEnabled() && nameBox->hasActiveFocus();
    }));
    EXPECT_EQ(home->card()->editStatus(), CardEditStatus::Editing);
}

TEST_P(HomePageViewTest, PlaceholderCardWithoutProfileAndFailedLoad) {
    // Every load starts with the placeholder.
    runTask(SecretStore::remove(SecretStoreKeys::userProfile));
    click(window, findItem(window, "refreshButton"));
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "placeholder") != nullptr; }));
    EXPECT_TRUE(visibleTexts(window).contains(tr("Other velumi profiles", "Andere velumi Profile")));
    EXPECT_EQ(findItem(window, "profileStatusBadge"), nullptr);

    // Without a stored profile: the red badge and "Install new profile" only, and all three profiles as
    // tiles.
    ASSERT_TRUE(waitForLoad(home));
    QTest::qWait(100);
    auto texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains(tr("No profile installed", "Kein Profil installiert")));
    EXPECT_TRUE(texts.contains(tr("Install new profile", "Neues Profile installieren")));
    EXPECT_EQ(visibleCount("moreInfo"), 3);
    EXPECT_EQ(visibleCount("nameText"), 3) << "the card shows no name";
    EXPECT_EQ(visibleCount("createdOn"), 0);
    EXPECT_EQ(visibleCount("serialNumber"), 0);
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());

    // A failed load: the info bar alone.
    dev->forceNext({.path = "/api/profile", .method = "GET", .status = 500});
    home->refresh();
    ASSERT_TRUE(waitForLoad(home));
    QTest::qWait(100);
    EXPECT_EQ(textOf(window, "infoBarTitle"), tr("Error", "Fehler"));
    EXPECT_EQ(textOf(window, "infoBarText"),
              tr("Something went wrong. Please try again later or try restarting your device",
                 "Etwas lief schief. Bitte später erneut versuchen oder das Gerät neu starten."));
    EXPECT_EQ(findItem(window, "infoBarAction"), nullptr) << "no Login button for this failure";
    EXPECT_EQ(findItem(window, "profileStatusBadge"), nullptr);
    EXPECT_EQ(visibleCount("moreInfo"), 0);
}

// With the keyboard alone: Tab goes through the caption, the navigation pane and the page in reading
// order and round again, Shift+Tab the other way; each control it reaches shows the focus ring; the
// expander opens with Enter and then offers its Revoke in the order.
TEST_P(HomePageViewTest, TabReachesEveryControlInReadingOrder) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QStringList expected{
        QStringLiteral("Dark mode"),
        tr("Minimize", "Minimieren"),
        tr("Maximize", "Maximieren"),
        tr("Close", "Schließen"),
        QStringLiteral("Home"),
        tr("My Account", "Mein Account"),
        tr("Settings", "Einstellungen"),
        tr("Check connection", "Verbindung prüfen"),
        tr("Refresh", "Aktualisieren"),
        tr("Rename Laptop", "Laptop umbenennen"),
        tr("Request new", "Neues anfordern"),
        tr("Reinstall", "Reinstallieren"),
        tr("Revoke Laptop", "Laptop widerrufen"),
        tr("Rename Phone", "Phone umbenennen"),
        tr("More info about Phone", "Mehr Informationen zu Phone"),
        tr("Rename Tablet", "Tablet umbenennen"),
        tr("More info about Tablet", "Mehr Informationen zu Tablet"),
    };
    auto forwards = tabOrder(window);
    ASSERT_FALSE(forwards.isEmpty());
    // The order is a ring: start it at the first control of the caption.
    const auto start = forwards.indexOf(expected.first());
    ASSERT_GE(start, 0) << forwards.join(" | ").toStdString();
    forwards = forwards.mid(start) + forwards.mid(0, start);
    EXPECT_EQ(forwards, expected);

    auto backwards = tabOrder(window, true);
    std::reverse(backwards.begin(), backwards.end());
    const auto back = backwards.indexOf(expected.first());
    ASSERT_GE(back, 0) << backwards.join(" | ").toStdString();
    EXPECT_EQ(backwards.mid(back) + backwards.mid(0, back), expected);

    // Each control reached shows the ring.
    for (int step = 0; step < expected.size(); ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::qWait(30);
        EXPECT_TRUE(focusRingAround(window, window->activeFocusItem()));
    }

    // Enter on the focused expander opens it; its Revoke follows it in the order.
    while (accessibleName(window->activeFocusItem()) !=
           tr("More info about Phone", "Mehr Informationen zu Phone")) {
        QTest::keyClick(window, Qt::Key_Tab);
    }
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return visibleCount("createdOn") == 2; }));
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(accessibleName(window->activeFocusItem()), tr("Revoke Phone", "Phone widerrufen"));
}

// Escape in the name box of the card and of a tile ends the rename: the name as it was, nothing sent to
// the service, the field gone and the focus back on the profile's Rename button.
TEST_P(HomePageViewTest, EscapeInTheNameBoxCancelsTheRename) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto changes = [&] {
        std::size_t count = 0;
        for (const auto& request : dev->requests()) {
            count += request.listener == "api" && request.method != "GET" ? 1 : 0;
        }
        return count;
    };
    for (const auto& name : {QStringLiteral("Laptop"), QStringLiteral("Phone")}) {
        SCOPED_TRACE(name.toStdString());
        NamedProfileState* state = home->card();
        for (auto* tile : home->tiles()) {
            if (tile->nameText() == name) {
                state = tile;
            }
        }
        ASSERT_EQ(state->nameText(), name);
        const auto renameButton = tr("Rename %1", "%1 umbenennen").arg(name);
        for (int step = 0; step < 40 && accessibleName(window->activeFocusItem()) != renameButton; ++step) {
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::qWait(20);
        }
        ASSERT_EQ(accessibleName(window->activeFocusItem()), renameButton);
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            auto* focused = window->activeFocusItem();
            return focused && focused->objectName() == QLatin1String("nameBox");
        }));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const char key : std::string("Renamed")) {
            QTest::keyClick(window, key);
        }
        ASSERT_EQ(state->nameText(), QStringLiteral("Renamed"));
        const auto before = changes();

        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return state->editStatus() == CardEditStatus::Def; }));
        EXPECT_EQ(state->nameText(), name);
        EXPECT_EQ(findItem(window, "nameBox"), nullptr);
        EXPECT_TRUE(visibleTexts(window).contains(name));
        EXPECT_EQ(accessibleName(window->activeFocusItem()), renameButton);
        EXPECT_TRUE(focusRingAround(window, window->activeFocusItem()));
        QTest::qWait(200);
        EXPECT_EQ(changes(), before) << "nothing sent";
    }
}

// A tile revoked with the keyboard takes its controls away, and the reload makes the tiles anew: the
// focus goes on to the next tile's expander, to the previous one's when it was the last, and to Refresh
// when no tile is left, never to the page.
TEST_P(HomePageViewTest, FocusAfterRevokingATileGoesToTheNeighbour) {
    issueProfile(QStringLiteral("Watch"));
    runTask(SecretStore::write(SecretStoreKeys::userProfile, QString::fromStdString(device.toJson().dump())));
    home->refresh();
    ASSERT_TRUE(waitForLoad(home));
    ASSERT_TRUE(waitUntil([&] { return visibleCount("moreInfo") == 3; }));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const auto moreInfo = [&](const QString& name) {
        return tr("More info about %1", "Mehr Informationen zu %1").arg(name);
    };
    const struct {
        QString revoked;
        QString focusAfter;
    } cases[] = {
        {QStringLiteral("Tablet"), moreInfo(QStringLiteral("Watch"))}, // the next tile
        {QStringLiteral("Watch"), moreInfo(QStringLiteral("Phone"))},  // the last: the previous one
        {QStringLiteral("Phone"), tr("Refresh", "Aktualisieren")},     // none left
    };
    for (const auto& [revoked, focusAfter] : cases) {
        SCOPED_TRACE(revoked.toStdString());
        ASSERT_TRUE(tabTo(moreInfo(revoked)));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_TRUE(tabTo(tr("Revoke %1", "%1 widerrufen").arg(revoked)));
        ASSERT_TRUE(revokeByKeyboard());
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto tiles = home->tiles();
                return home->content() == HomePage::Content::Loaded &&
                       std::none_of(tiles.begin(), tiles.end(),
                                    [&](const ProfileTile* tile) { return tile->nameText() == revoked; });
            },
            std::chrono::seconds(20)));
        EXPECT_TRUE(waitUntil([&] { return accessibleName(window->activeFocusItem()) == focusAfter; }))
            << "focus on " << accessibleName(window->activeFocusItem()).toStdString();
        QTest::qWait(100); // the ring follows with the next frame
        EXPECT_TRUE(focusRingAround(window, window->activeFocusItem()));
    }
}

// The card made anew after its revocation: the focus goes to its first control ("Install new
// profile"), not to the page.
TEST_P(HomePageViewTest, FocusAfterRevokingTheCardGoesToItsFirstControl) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_TRUE(tabTo(tr("Revoke %1", "%1 widerrufen").arg(QStringLiteral("Laptop"))));
    ASSERT_TRUE(revokeByKeyboard());
    ASSERT_TRUE(waitUntil(
        [&] {
            return home->content() == HomePage::Content::Loaded && home->card() &&
                   home->card()->profileStatus() == ProfileStatus::None;
        },
        std::chrono::seconds(20)));
    const QString install = tr("Install new profile", "Neues Profile installieren");
    EXPECT_TRUE(waitUntil([&] { return accessibleName(window->activeFocusItem()) == install; }))
        << "focus on " << accessibleName(window->activeFocusItem()).toStdString();
    QTest::qWait(100); // the ring follows with the next frame
    EXPECT_TRUE(focusRingAround(window, window->activeFocusItem()));
}

INSTANTIATE_TEST_SUITE_P(Languages, HomePageViewTest,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("de")),
                         [](const auto& info) { return info.param.toStdString(); });

// A profile that expires within 30 days gets the amber badge beside "Valid"; a year's profile does not.
TEST_P(HomePageViewTest, ExpiryBadgeBesideValidWithinThirtyDays) {
    EXPECT_EQ(visibleCount("expiryBadge"), 0) << "valid for a year";

    auto scenario = dev->scenario();
    scenario.profileValidityDays = 12;
    dev->setScenario(scenario);
    ASSERT_TRUE(runTask(VelumiWifi::install(requestDeviceProfile(QStringLiteral("Laptop")))));
    dev->resetScenario();
    home->refresh();
    ASSERT_TRUE(waitUntil([&] { return visibleCount("expiryBadge") == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(home->card()->expiryBadge(), tr("Expires in 12 days", "Läuft in 12 Tagen ab"));
    EXPECT_TRUE(visibleTexts(window).contains(tr("Valid", "Gültig")));
    EXPECT_EQ(textOf(window, "expiryBadge"), tr("Expires in 12 days", "Läuft in 12 Tagen ab"));
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());
}

// The connection gone from NetworkManager: the badge says so and "Reinstall" comes first.
TEST_P(HomePageViewTest, NotSetUpOnThisComputerPutsReinstallFirst) {
    EXPECT_EQ(visibleCount("reinstallFirstButton"), 0);
    EXPECT_EQ(visibleCount("reinstallButton"), 1);
    removeAllConnections();
    home->refresh();
    ASSERT_TRUE(
        waitUntil([&] { return visibleCount("reinstallFirstButton") == 1; }, std::chrono::seconds(20)));
    EXPECT_EQ(textOf(window, "profileStatusBadge"),
              tr("Not set up on this computer", "Auf diesem Computer nicht eingerichtet"));
    EXPECT_EQ(visibleCount("reinstallButton"), 0);
    EXPECT_FALSE(visibleTexts(window).contains(tr("Valid", "Gültig")));
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());
}
