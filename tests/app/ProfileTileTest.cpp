// The tile of another of the user's profiles against the local provisioning service: renaming it and
// revoking it, with the confirmation, the dialogs and the reload of the home page.

#include "ProfileScreensFixture.h"
#include "velumi_connect_desktop/util/ProfileDate.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

// Drives a profile tile through renaming and revoking, and checks the tile's state, the service's
// record and the log. The flows start at the call and stop at a dialog, so a test keeps the
// returned task, answers the dialog and then runs the task to its end. Tests with a standalone
// tile count its refresh callbacks; the confirmed revocation uses the tile on the real home page
// to see the reload.
const QString loseConnection = QStringLiteral("Devices using this profile will lose connection to eduroam.");

class ProfileTileTest : public ProfileScreensTest {
protected:
    // The order matters: the base class stores the tokens that signIn needs, and issuing a profile
    // needs the signed-in client. Clearing the requests last leaves each test with just its own
    // traffic.
    void SetUp() override {
        ProfileScreensTest::SetUp();
        signIn();
        phone = issueProfile(QStringLiteral("Phone"));
        dev->clearRequests();
    }

    // The callback captures the fixture, so the tile must not outlive it; the tests hold the tile
    // in a local variable.
    std::unique_ptr<ProfileTile> makeTile() {
        return std::make_unique<ProfileTile>(*app.app, app->actions().deviceProfiles, phone,
                                             [this] { ++refreshes; });
    }

    // Issued at the service but removed from the keyring, so it counts as another device's
    // profile.
    PFXProfile phone;
    // How often a standalone tile has asked its owner to reload.
    int refreshes = 0;
};

} // namespace

TEST_F(ProfileTileTest, ShowsTheProfile) {
    auto tile = makeTile();
    EXPECT_EQ(tile->nameText(), QStringLiteral("Phone"));
    EXPECT_EQ(tile->serial(), phone.serial);
    EXPECT_EQ(tile->createdOn(), formatProfileDate(phone.creationTime, QStringLiteral("en")));
    EXPECT_EQ(tile->validUntil(), formatProfileDate(phone.expirationTime, QStringLiteral("en")));
    // The tile already exists when the language changes, so its dates must follow the new locale
    // without being rebuilt.
    app->theme()->setLocale(QStringLiteral("de"));
    EXPECT_EQ(tile->validUntil(), formatProfileDate(phone.expirationTime, QStringLiteral("de")));
    // The name is cut to 20 characters, which ends this one after the "t" of "too".
    tile->setNameText(QStringLiteral("A name that is far too long"));
    EXPECT_EQ(tile->nameText(), QStringLiteral("A name that is far t"));
}

TEST_F(ProfileTileTest, DeclinedRevocationChangesNothing) {
    auto tile = makeTile();
    // Both rounds use the same tile, so the second also shows that a declined revocation can be
    // started again.
    for (const bool dismiss : {false, true}) {
        auto flow = tile->revoke();
        // Already busy before the task is run: the call itself gets as far as the confirmation.
        EXPECT_EQ(tile->revokeStatus(), CardRevokeStatus::Loading);
        ASSERT_TRUE(dialogShown(QStringLiteral("Please confirm"), loseConnection));
        if (dismiss) {
            // Closes the dialog without a button, which must count as a refusal just like Cancel.
            dialogs().top()->answer(DialogRequest::dismissed);
        } else {
            answer(QStringLiteral("Cancel"));
        }
        runTask(std::move(flow));
        EXPECT_EQ(tile->revokeStatus(), CardRevokeStatus::Def) << "the Revoke button is back";
    }
    EXPECT_EQ(refreshes, 0);
    // Holds because SetUp cleared the log after its own requests; declining must not reach the
    // service.
    EXPECT_TRUE(dev->requests().empty());
}

TEST_F(ProfileTileTest, ConfirmedRevocationRevokesAtTheServiceAndTheReloadDropsTheTile) {
    // Requested before the page opens, so that its first load finds both profiles: this one goes
    // to the card, and the phone is the single tile.
    const auto device = requestDeviceProfile();
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->tiles().size(), 1);
    // Belongs to the page, which drops it on the reload, so it is not used after the flow has
    // ended.
    auto* tile = home->tiles().front();

    auto flow = tile->revoke();
    ASSERT_TRUE(dialogShown(QStringLiteral("Please confirm"), loseConnection));
    answer(QStringLiteral("Confirm"));
    // Renaming does nothing while the revocation runs.
    runTask(tile->rename());
    // From this state rename would otherwise switch to Editing, so an unchanged Def shows that the
    // call was ignored.
    EXPECT_EQ(tile->editStatus(), CardEditStatus::Def);
    runTask(std::move(flow));

    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_TRUE(serviceProfile(phone.serial)->revoked);
    EXPECT_EQ(logs.records(QStringLiteral("Revoking profile ") + phone.serial, LogLevel::INFO).size(), 1u);
    ASSERT_TRUE(waitForLoad(home));
    EXPECT_TRUE(home->tiles().isEmpty()) << "the service no longer lists the profile";
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::Valid) << "the device's own profile stays";
    EXPECT_EQ(runTask(Api::instance().getLocalUserPFXProfile())->serial, device.serial);
}

TEST_F(ProfileTileTest, FailedRevocationShowsTheServerErrorThenReloads) {
    // Set up before Confirm, because the DELETE goes out once the dialog is answered.
    dev->forceNext({.path = "/api/profile/*", .method = "DELETE", .status = 500});
    auto tile = makeTile();
    auto flow = tile->revoke();
    ASSERT_TRUE(dialogShown(QStringLiteral("Please confirm"), loseConnection));
    answer(QStringLiteral("Confirm"));
    ASSERT_TRUE(
        dialogShown(QStringLiteral("Something went wrong"),
                    QStringLiteral("The server couldn't complete the request please try again later")));
    // The reload waits until the error has been acknowledged; after Ok the count is 1.
    EXPECT_EQ(refreshes, 0);
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(tile->revokeStatus(), CardRevokeStatus::Def) << "the busy state ends with the flow";
    EXPECT_FALSE(serviceProfile(phone.serial)->revoked);
    EXPECT_EQ(logs.records(QStringLiteral("Velumi API error while revoking profile"), LogLevel::ERROR).size(),
              1u);
}

TEST_F(ProfileTileTest, RenameAtTheServiceAndItsFailure) {
    auto tile = makeTile();
    // Renaming takes two calls: the first opens the name for editing, the second sends the edited
    // name.
    runTask(tile->rename());
    EXPECT_EQ(tile->editStatus(), CardEditStatus::Editing);
    tile->setNameText(QStringLiteral("Old phone"));
    auto renaming = tile->rename();
    EXPECT_EQ(tile->editStatus(), CardEditStatus::Loading);
    runTask(std::move(renaming));
    EXPECT_EQ(tile->editStatus(), CardEditStatus::Def);
    EXPECT_EQ(serviceProfile(phone.serial)->name, "Old phone");
    EXPECT_FALSE(stored(SecretStoreKeys::userProfile)) << "a tile never touches the keyring";
    EXPECT_EQ(logs.records(QStringLiteral("Updating profile name for ") + phone.serial +
                           QStringLiteral(" to Old phone"))
                  .size(),
              1u);

    dev->forceNext({.path = "/api/profile/*", .method = "PUT", .status = 500});
    // Just enters editing again; the forced 500 meets the PUT of the second call below.
    runTask(tile->rename());
    tile->setNameText(QStringLiteral("Refused"));
    auto refused = tile->rename();
    ASSERT_TRUE(
        dialogShown(QStringLiteral("Something went wrong"),
                    QStringLiteral("We couldn't rename the profle. Please check if you left the profile "
                                   "name empty or try again later")));
    answer(QStringLiteral("Ok"));
    runTask(std::move(refused));
    EXPECT_EQ(tile->editStatus(), CardEditStatus::Def);
    // After a refusal the tile keeps the typed name although the service still has the old one.
    EXPECT_EQ(tile->nameText(), QStringLiteral("Refused"));
    EXPECT_EQ(serviceProfile(phone.serial)->name, "Old phone");
    EXPECT_EQ(
        logs.records(QStringLiteral("Velumi API error while updating profile name"), LogLevel::ERROR).size(),
        1u);
    // Neither the successful nor the refused rename asks for a reload, unlike a revocation.
    EXPECT_EQ(refreshes, 0);
}
