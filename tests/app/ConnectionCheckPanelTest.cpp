// "Check connection" on the home page against NetworkManager's own daemon, the keyring and the local
// provisioning service: it is offered after a failed installation, lists the checks, and its
// "Reinstall" (the card's own) mends what the check found.

#include "velumi_connect_desktop/subpages/ConnectionCheckPanel.h"

#include "ProfileScreensFixture.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace test;
using Id = ConnectionCheckItem::Id;
using Result = ConnectionCheckItem::Result;

namespace {

class ConnectionCheckPanelTest : public ProfileScreensTest {
protected:
    static void SetUpTestSuite() { NetworkManagerModule::registerOnChannel(); }

    void TearDown() override {
        runTask(VelumiWifi::removeWifi());
        ProfileScreensTest::TearDown();
    }

    static Result resultOf(const ConnectionCheckPanel& panel, Id id) {
        return panel.report()->item(id).result;
    }
};

TEST_F(ConnectionCheckPanelTest, AFailedInstallationOffersTheCheck) {
    signIn();
    HomePage* home = openHome();
    ASSERT_NE(home, nullptr);
    ConnectionCheckPanel* panel = home->connectionCheck();
    EXPECT_FALSE(panel->isOffered());

    dev->forceNext(
        {.path = "/api/profile/*", .method = "POST", .kind = ForcedAnswer::Kind::status, .status = 500});
    auto flow = home->card()->installNewProfile();
    answer(QStringLiteral("Confirm"));
    ASSERT_NE(waitForDialog(dialogs()), nullptr) << "the installation's error message";
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));
    EXPECT_TRUE(panel->isOffered()) << "the offer stays while the page reloads";

    panel->start();
    EXPECT_TRUE(panel->isOpen());
    EXPECT_FALSE(panel->isOffered()) << "taken";
    ASSERT_TRUE(waitUntil([&] { return !panel->isRunning() && panel->report(); }, std::chrono::seconds(30)));
    EXPECT_EQ(panel->items().size(), 7);
    EXPECT_EQ(resultOf(*panel, Id::connection), Result::failed) << "no profile installed";
    EXPECT_EQ(panel->report()->item(Id::connection).fix, ConnectionCheckItem::Fix::requestNew);
    // The reload that the failed installation started runs in the App's actions, which end with the
    // test: it ends first.
    EXPECT_TRUE(waitForLoad(home)) << "the page's reload after the failed installation";
}

TEST_F(ConnectionCheckPanelTest, ReinstallMendsAMissingCaFile) {
    signIn();
    ASSERT_EQ(runTask(app->actions().deviceProfiles.installNew()), ProfileInstallStatus::ok);
    HomePage* home = openHome();
    ASSERT_NE(home, nullptr);
    // The installer's CA file of that connection (found without Qt's D-Bus client, whose bus connections
    // the sanitizer build reports as leaked at exit).
    const QDir wifiFiles(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/org.velumi.Connect/wifi"));
    const QStringList caFiles = wifiFiles.entryList({QStringLiteral("*-ca.pem")}, QDir::Files);
    ASSERT_EQ(caFiles.size(), 1);
    ASSERT_TRUE(QFile::remove(wifiFiles.filePath(caFiles.front())));

    ConnectionCheckPanel* panel = home->connectionCheck();
    runTask(panel->run());
    ASSERT_TRUE(panel->report());
    ASSERT_EQ(resultOf(*panel, Id::files), Result::failed);
    const QVariantMap files = panel->items().at(static_cast<int>(Id::files) - 1).toMap();
    EXPECT_EQ(files.value(QStringLiteral("fixText")).toString(), QStringLiteral("Reinstall"));
    EXPECT_EQ(files.value(QStringLiteral("result")).toInt(), static_cast<int>(Result::failed));

    // The card's own "Reinstall", with its notice.
    auto fixing = panel->fix(static_cast<int>(Id::files) - 1);
    ASSERT_TRUE(
        dialogShown(QStringLiteral("Information"),
                    QStringLiteral("You might need to restart your PC for the changes to take effect.")));
    answer(QStringLiteral("Ok"));
    runTask(std::move(fixing));
    EXPECT_TRUE(
        dialogShown(QStringLiteral("Information"),
                    QStringLiteral("eduroam is set up. This computer now connects to eduroam by itself "
                                   "whenever it is in range; this app does not need to stay open.")))
        << "the card's notice of a reinstallation that worked";
    answer(QStringLiteral("Ok"));
    EXPECT_TRUE(waitForLoad(home)) << "the page's reload after the reinstallation";
    EXPECT_EQ(resultOf(*panel, Id::files), Result::passed) << "checked again after the fix";
    EXPECT_EQ(resultOf(*panel, Id::caFile), Result::passed);
    EXPECT_EQ(wifiFiles.entryList({QStringLiteral("*-ca.pem")}, QDir::Files).size(), 1)
        << "the files of one connection";
}

} // namespace
