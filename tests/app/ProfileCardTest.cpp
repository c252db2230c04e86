// The device profile card and its four actions against the local provisioning service, the private
// keyring and the NetworkManager installer on the NetworkManager mock; the card's date format, the
// operating system's name and the error mapping on their own.

#include "EapTlsProof.h"
#include "ProfileScreensFixture.h"
#include "platform/OsRelease.h"
#include "platform/PlatformException.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/util/ProfileDate.h"
#include "velumi_connect_desktop/util/ProfileInstallStatus.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace test;

namespace {

const QString pleaseConfirm = QStringLiteral("Please confirm");
const QString somethingWentWrong = QStringLiteral("Something went wrong");
const QString noLongerValid = QStringLiteral("This profile is no longer valid");
const QString firstInstallQuestion = QStringLiteral(
    "You are about to install an velumi access profile. This will remove other eduroam configurations.");
const QString loseConnection = QStringLiteral("Devices using this profile will lose connection to eduroam.");
const QString restartNotice =
    QStringLiteral("You might need to restart your PC for the changes to take effect.");
const QString renameFailed = QStringLiteral(
    "We couldn't rename the profle. Please check if you left the profile name empty or try again later");
const QString restrictedMessage =
    QStringLiteral("Your account is restricted and can't generate new Profiles. "
                   "Please contact your institutions admin for more info.");
const QString limitMessage =
    QStringLiteral("You have exceeded the maximum amount of profiles allowed for your account.");
const QString noConnectionMessage =
    QStringLiteral("Connection to the server failed. Please check your internet connection.");
const QString noSessionMessage = QStringLiteral("Your session expired please reauthenticate and try again.");
const QString unknownMessage =
    QStringLiteral("An unknown error occurred. Check your device for installed eduroam "
                   "configurations. Check your internet connection.");

devservice::Scenario restricted() {
    devservice::Scenario scenario;
    scenario.accountRestricted = true;
    return scenario;
}

devservice::Scenario limited(devservice::ProfileLimit limit) {
    devservice::Scenario scenario;
    scenario.profileLimit = limit;
    return scenario;
}

class ProfileCardTest : public ProfileScreensTest {
protected:
    static void SetUpTestSuite() { NetworkManagerModule::registerOnChannel(); }

    void SetUp() override {
        ProfileScreensTest::SetUp();
        removeAllConnections();
    }

    // A card made as the home page makes it, whose reloads are counted.
    std::unique_ptr<ProfileCard> makeCard(ProfileStatus status, std::optional<PFXProfile> profile) {
        return std::make_unique<ProfileCard>(*app.app, app->actions().deviceProfiles, status,
                                             std::move(profile), [this] { ++refreshes; });
    }

    // Answers the confirmation, then the error dialog with the message, if any, and waits for the flow.
    void confirmAndExpect(QCoro::Task<> flow, const std::optional<QString>& message) {
        ASSERT_TRUE(dialogShown(pleaseConfirm, firstInstallQuestion));
        answer(QStringLiteral("Confirm"));
        if (message) {
            ASSERT_TRUE(dialogShown(somethingWentWrong, *message));
            EXPECT_EQ(refreshes, 0) << "the reload waits for the dialog";
            answer(QStringLiteral("Ok"));
        }
        runTask(std::move(flow));
    }

    int refreshes = 0;
};

} // namespace

// The date format of the card and the tiles, shown without conversion to another zone.
TEST(ProfileDateTest, LongDateAndTimeInEachLanguage) {
    const QDateTime utc(QDate(2024, 12, 14), QTime(9, 24, 5), QTimeZone::utc());
    const QDateTime evening(QDate(2025, 3, 2), QTime(21, 7, 9), QTimeZone::utc());
    const QDateTime local(QDate(2024, 5, 1), QTime(0, 0, 0), Qt::LocalTime);
    const struct {
        QDateTime time;
        const char* language;
        const char* expected;
    } cases[] = {
        {utc, "en", "December 14, 2024 9:24:05 AM"},
        {utc, "de", "14. Dezember 2024 09:24:05"},
        {evening, "en", "March 2, 2025 9:07:09 PM"},
        {evening, "de", "2. März 2025 21:07:09"},
        {local, "en", "May 1, 2024 12:00:00 AM"},
        {local, "de", "1. Mai 2024 00:00:00"},
        {utc.toOffsetFromUtc(3600), "en", "December 14, 2024 10:24:05 AM"},
        {QDateTime(), "de", "n/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatProfileDate(c.time, QString::fromLatin1(c.language)), QString::fromUtf8(c.expected))
            << c.time.toString(Qt::ISODate).toStdString() << " " << c.language;
    }
}

TEST(OsReleaseTest, NameWithoutQuotes) {
    const struct {
        const char* content;
        std::optional<QString> name;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n",
         QStringLiteral("Debian GNU/Linux")},
        {"NAME=Fedora\n", QStringLiteral("Fedora")},
        {"NAME='Arch Linux'\n", QStringLiteral("Arch Linux")},
        {"NAME=\"Say \\\"hi\\\" \\$x\"\n", QStringLiteral("Say \"hi\" $x")},
        {"  NAME=\"Spaced\"  \r\n", QStringLiteral("Spaced")},
        {"# NAME=\"Commented\"\nID=x\n", std::nullopt},
        {"PRETTY_NAME=\"Only pretty\"\n", std::nullopt},
        {"NAME=\"\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(osReleaseName(QString::fromUtf8(c.content)), c.name) << c.content;
    }
}

TEST(OsReleaseTest, FirstReadableFileOrLinux) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const auto missing = dir.filePath(QStringLiteral("missing"));
    const auto usrLib = write(QStringLiteral("usr-lib"), "NAME=\"From usr/lib\"\n");
    const auto withoutName = write(QStringLiteral("no-name"), "ID=thing\n");

    EXPECT_EQ(operatingSystemName({missing, usrLib}), QStringLiteral("From usr/lib"));
    EXPECT_EQ(operatingSystemName({withoutName, usrLib}), QStringLiteral("Linux"))
        << "the first readable file decides";
    EXPECT_EQ(operatingSystemName({missing}), QStringLiteral("Linux"));
    EXPECT_FALSE(operatingSystemName().isEmpty());
}

TEST(ProfileInstallStatusTest, ClientFailureWithoutErrorResult) {
    const auto failure = profileInstallFailureFor(VelumiApiException(
        ExceptionType::clientFailure, QStringLiteral("requestProfile (PFX) client failure")));
    EXPECT_EQ(failure.status, ProfileInstallStatus::errorUnknown);
    EXPECT_EQ(failure.note, QStringLiteral("Api error response was null on client failure"));
}

TEST(ProfileInstallStatusTest, TheWifiInstallersRefusalsHaveOutcomesOfTheirOwn) {
    const struct {
        std::exception_ptr failure;
        ProfileInstallStatus status;
    } cases[] = {
        {std::make_exception_ptr(PlatformException(QStringLiteral("NM_TOO_OLD"), QStringLiteral("1.22"))),
         ProfileInstallStatus::errorNetworkManagerTooOld},
        {std::make_exception_ptr(PlatformException(QStringLiteral("CA_WITHOUT_ROOT"), QStringLiteral("x"))),
         ProfileInstallStatus::errorRadiusCaUnusable},
        {std::make_exception_ptr(PlatformException(QStringLiteral("CA_TOO_LARGE"), QStringLiteral("x"))),
         ProfileInstallStatus::errorRadiusCaUnusable},
        {std::make_exception_ptr(PlatformException(QStringLiteral("INSTALL_FAILED"), QStringLiteral("x"))),
         ProfileInstallStatus::errorUnknown},
        {std::make_exception_ptr(std::runtime_error("NM_TOO_OLD")), ProfileInstallStatus::errorUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wifiInstallFailureStatus(c.failure), c.status) << toString(c.status).toStdString();
        EXPECT_FALSE(profileInstallMessage(c.status).isEmpty());
    }
    EXPECT_NE(profileInstallMessage(ProfileInstallStatus::errorRadiusCaUnusable),
              profileInstallMessage(ProfileInstallStatus::errorUnknown));
}

TEST_F(ProfileCardTest, FirstInstallationInstallsTheConnectionAndTheReloadShowsValid) {
    signIn();
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    auto* card = home->card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->profileStatus(), ProfileStatus::None);
    EXPECT_EQ(card->nameText(), QStringLiteral("n/a"));

    auto flow = card->installNewProfile();
    auto* question = waitForDialog(dialogs());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), pleaseConfirm);
    EXPECT_EQ(question->body(), firstInstallQuestion);
    EXPECT_EQ(question->buttons(), (QStringList{QStringLiteral("Confirm"), QStringLiteral("Cancel")}));
    EXPECT_EQ(question->emphasizedButton(), 1) << "Cancel is the emphasised button";
    EXPECT_TRUE(card->isBusy()) << "the button is gone while the flow runs";
    runTask(card->installNewProfile());
    EXPECT_EQ(dialogs().openDialogs().size(), 1) << "a second press asks nothing";
    answer(QStringLiteral("Confirm"));
    runTask(std::move(flow));
    EXPECT_EQ(apiRequests("POST").size(), 1u) << "one profile requested";

    EXPECT_TRUE(dialogs().openDialogs().isEmpty()) << "a successful installation shows no dialog";
    EXPECT_EQ(home->content(), HomePage::Content::Loading) << "the page reloads";
    ASSERT_TRUE(waitForLoad(home));
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::Valid);
    EXPECT_TRUE(home->tiles().isEmpty());

    const QString name = operatingSystemName();
    EXPECT_EQ(home->card()->nameText(), name.left(ProfileCard::nameLimit));
    const auto storedProfile = runTask(Api::instance().getLocalUserPFXProfile());
    ASSERT_TRUE(storedProfile);
    EXPECT_EQ(storedProfile->name, name);
    EXPECT_EQ(home->card()->serial(), storedProfile->serial);
    EXPECT_EQ(eduroamConnections().size(), 1) << "the eduroam connection is in NetworkManager";
    const auto proof = eapTlsCheck(dev.service());
    EXPECT_TRUE(proof.accepted()) << "what NetworkManager holds gets onto the network: " << proof;
    EXPECT_EQ(logs.records(QStringLiteral("Requesting new profile for ") + name +
                               QStringLiteral(" on DeviceType.linux"),
                           LogLevel::INFO)
                  .size(),
              1u);
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
}

TEST_F(ProfileCardTest, DecliningTheFirstInstallationCallsNothing) {
    signIn();
    auto card = makeCard(ProfileStatus::None, std::nullopt);
    dev->clearRequests();
    for (const bool cancel : {true, false}) {
        auto flow = card->installNewProfile();
        ASSERT_TRUE(dialogShown(pleaseConfirm, firstInstallQuestion));
        if (cancel) {
            answer(QStringLiteral("Cancel"));
        } else {
            dialogs().top()->answer(DialogRequest::dismissed);
        }
        runTask(std::move(flow));
    }
    EXPECT_TRUE(dev->requests().empty());
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(stored(SecretStoreKeys::userProfile));
}

// Every outcome of the error mapping, from what the service answers to a request for a new profile.
TEST_F(ProfileCardTest, FailedRequestsShowTheirMessageThenReload) {
    signIn();
    using Kind = ForcedAnswer::Kind;
    const std::string newProfile = "/api/profile/*";
    const struct {
        const char* what;
        devservice::Scenario scenario;
        std::optional<ForcedAnswer> forced;
        QString message;
        std::optional<QString> note;
    } cases[] = {
        {"restricted", restricted(), std::nullopt, restrictedMessage, std::nullopt},
        {"limit reached", limited(devservice::ProfileLimit::profileCountLimited), std::nullopt, limitMessage,
         std::nullopt},
        {"limit reached, old spelling", limited(devservice::ProfileLimit::profileCountLimt), std::nullopt,
         limitMessage, std::nullopt},
        {"no connection",
         {},
         ForcedAnswer{.path = newProfile, .method = "POST", .kind = Kind::drop, .times = 5},
         noConnectionMessage,
         std::nullopt},
        {"server failure",
         {},
         ForcedAnswer{.path = newProfile, .method = "POST", .kind = Kind::status, .status = 500},
         unknownMessage,
         std::nullopt},
        {"unknown sub id",
         {},
         ForcedAnswer{.path = newProfile,
                      .method = "POST",
                      .kind = Kind::status,
                      .status = 403,
                      .errorSubId = "profile_frozen"},
         unknownMessage,
         QStringLiteral("Api error response sub id was unknown ApiErrorSubId.unknown")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dev->setScenario(c.scenario);
        if (c.forced) {
            dev->forceNext(*c.forced);
        }
        refreshes = 0;
        const LogWatch watch;
        auto card = makeCard(ProfileStatus::None, std::nullopt);
        confirmAndExpect(card->installNewProfile(), c.message);
        EXPECT_EQ(refreshes, 1);
        EXPECT_FALSE(stored(SecretStoreKeys::userProfile));
        const auto failed = watch.records(QStringLiteral("Failed to request new profile"), LogLevel::ERROR);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_TRUE(
            failed.front().exception.value_or(QString()).startsWith(QStringLiteral("VelumiApiException")));
        EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
        if (c.note) {
            EXPECT_EQ(watch.records(*c.note, LogLevel::INFO).size(), 1u);
        }
        dev->resetScenario();
    }
    EXPECT_TRUE(eduroamConnections().isEmpty());
}

TEST_F(ProfileCardTest, ExpiredSessionGivesTheSessionMessageWithoutLeavingTheScreen) {
    devservice::TokenLifetimes expired{std::chrono::seconds(-60), std::chrono::seconds(-60),
                                       std::chrono::seconds(-60)};
    storeTokens(dev->mintTokens(expired));
    EXPECT_FALSE(initApi());
    createApp();
    auto card = makeCard(ProfileStatus::None, std::nullopt);
    confirmAndExpect(card->installNewProfile(), noSessionMessage);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(app->currentRoute(), App::Route::None) << "no navigation to the login screen";
}

TEST_F(ProfileCardTest, RequestNewInValidRevokesTheOldProfileFirst) {
    signIn();
    const auto old = requestDeviceProfile();
    runTask(VelumiWifi::install(old));
    const QTemporaryDir oldFiles;
    const auto oldProof = eapTlsCheck(dev.service(), {QStringLiteral("--save"), oldFiles.path()});
    ASSERT_TRUE(oldProof.accepted()) << oldProof;
    runTask(SecretStore::write(SecretStoreKeys::cert, QStringLiteral("{}")));
    auto card = makeCard(ProfileStatus::Valid, old);
    dev->clearRequests();

    auto flow = card->requestNew();
    EXPECT_TRUE(card->isBusy());
    runTask(std::move(flow));

    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(card->isBusy()) << "the busy state ends with the flow";
    const auto revoked = serviceProfile(old.serial);
    ASSERT_TRUE(revoked);
    EXPECT_TRUE(revoked->revoked);
    EXPECT_FALSE(stored(SecretStoreKeys::cert));
    const auto renewed = runTask(Api::instance().getLocalUserPFXProfile());
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->serial, old.serial);
    EXPECT_EQ(renewed->name, operatingSystemName());
    EXPECT_EQ(apiRequests("DELETE"), std::vector<std::string>{"/api/profile/" + old.serial.toStdString()});
    EXPECT_EQ(apiRequests("POST").size(), 1u);
    const auto all = dev->requests();
    const auto deleteAt =
        std::find_if(all.begin(), all.end(), [](const auto& r) { return r.method == "DELETE"; });
    const auto postAt =
        std::find_if(all.begin(), all.end(), [](const auto& r) { return r.method == "POST"; });
    EXPECT_LT(deleteAt - all.begin(), postAt - all.begin()) << "the old profile is revoked first";
    EXPECT_EQ(eduroamConnections().size(), 1);
    const auto renewedProof = eapTlsCheck(dev.service());
    EXPECT_TRUE(renewedProof.accepted()) << "the new files get onto the network: " << renewedProof;
    const auto oldReplay = eapTlsReplay(dev.service(), oldFiles.path());
    EXPECT_TRUE(oldReplay.rejected()) << "the old serial is revoked: " << oldReplay;
    EXPECT_EQ(logs.records(QStringLiteral("Rerequesting new profile for ") + operatingSystemName() +
                           QStringLiteral(" on DeviceType.linux"))
                  .size(),
              1u);
}

TEST_F(ProfileCardTest, RequestNewInInvalidRevokesNothingAndShowsTheServiceRefusal) {
    signIn();
    const auto old = requestDeviceProfile();
    revokeElsewhere(old);
    dev->clearRequests();

    const struct {
        devservice::Scenario scenario;
        std::optional<ForcedAnswer> forced;
        QString message;
    } cases[] = {
        {restricted(), std::nullopt, restrictedMessage},
        {{},
         ForcedAnswer{.path = "/api/profile/*", .method = "POST", .status = 400, .errorSubId = "not_today"},
         unknownMessage},
    };
    for (const auto& c : cases) {
        dev->setScenario(c.scenario);
        if (c.forced) {
            dev->forceNext(*c.forced);
        }
        refreshes = 0;
        auto card = makeCard(ProfileStatus::Invalid, old);
        auto flow = card->requestNew();
        ASSERT_TRUE(dialogShown(somethingWentWrong, c.message));
        EXPECT_TRUE(card->isBusy());
        answer(QStringLiteral("Ok"));
        runTask(std::move(flow));
        EXPECT_EQ(refreshes, 1);
    }
    EXPECT_TRUE(apiRequests("DELETE").empty()) << "nothing is revoked in state invalid";
    EXPECT_EQ(logs.records(QStringLiteral("Failed to rerequest new profile"), LogLevel::ERROR).size(), 2u);
    EXPECT_EQ(logs.records(QStringLiteral("Api error response sub id was unknown ApiErrorSubId.unknown"),
                           LogLevel::WARNING)
                  .size(),
              1u);
    EXPECT_TRUE(stored(SecretStoreKeys::userProfile)) << "the stored profile stays";
}

TEST_F(ProfileCardTest, RequestNewShowsTheUnknownErrorOnAnErrorThatIsNoServiceError) {
    signIn();
    const auto old = requestDeviceProfile();
    revokeElsewhere(old);
    dev->forceNext({.path = "/api/profile/*", .method = "POST", .kind = ForcedAnswer::Kind::garbage});
    auto card = makeCard(ProfileStatus::Invalid, old);
    auto flow = card->requestNew();
    ASSERT_TRUE(dialogShown(somethingWentWrong, unknownMessage));
    EXPECT_EQ(refreshes, 0) << "the reload waits for the dialog";
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(card->isBusy());
    const auto failed = logs.records(QStringLiteral("Failed to rerequest new profile"), LogLevel::ERROR);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
}

TEST_F(ProfileCardTest, ReinstallShowsItsNoticeBeforeAnythingIsRemoved) {
    signIn();
    const auto profile = requestDeviceProfile();
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    const auto before = eduroamConnections();
    ASSERT_EQ(before.size(), 1);
    auto card = makeCard(ProfileStatus::Valid, profile);

    auto flow = card->reinstall();
    ASSERT_TRUE(dialogShown(QStringLiteral("Information"), restartNotice));
    EXPECT_EQ(dialogs().top()->buttons(), QStringList{QStringLiteral("Ok")});
    EXPECT_TRUE(card->isBusy());
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(eduroamConnections(), before) << "nothing is removed while the notice is open";
    EXPECT_TRUE(logs.recordsAfterSettling(QStringLiteral("Reinstalling local profile")).empty());
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));

    EXPECT_FALSE(card->isBusy());
    const auto after = eduroamConnections();
    ASSERT_EQ(after.size(), 1);
    EXPECT_NE(after, before) << "the connection was made anew";
    EXPECT_EQ(refreshes, 1) << "the page reloads";
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_EQ(logs.records(QStringLiteral("Reinstalling local profile"), LogLevel::INFO).size(), 1u);

    // Without a stored profile: logged, and shown as the unknown error after the notice.
    runTask(SecretStore::remove(SecretStoreKeys::userProfile));
    auto again = card->reinstall();
    ASSERT_TRUE(dialogShown(QStringLiteral("Information"), restartNotice));
    answer(QStringLiteral("Ok"));
    ASSERT_TRUE(dialogShown(somethingWentWrong, unknownMessage));
    answer(QStringLiteral("Ok"));
    runTask(std::move(again));
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(
        logs.records(QStringLiteral("Local profile was NULL, aborting installation"), LogLevel::ERROR).size(),
        1u);
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_EQ(eduroamConnections(), after);
}

TEST_F(ProfileCardTest, RevokeRemovesTheStoredProfileTheCertAndTheConnection) {
    signIn();
    const auto profile = requestDeviceProfile();
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    const QTemporaryDir files;
    const auto before = eapTlsCheck(dev.service(), {QStringLiteral("--save"), files.path()});
    ASSERT_TRUE(before.accepted()) << before;
    runTask(SecretStore::write(SecretStoreKeys::cert, QStringLiteral("{}")));
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    auto* card = home->card();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->profileStatus(), ProfileStatus::Valid);

    // Cancelled first: everything stays, the progress bar goes, no reload.
    auto cancelled = card->revoke();
    EXPECT_TRUE(card->isBusy());
    ASSERT_TRUE(dialogShown(pleaseConfirm, loseConnection));
    answer(QStringLiteral("Cancel"));
    runTask(std::move(cancelled));
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(home->card(), card) << "no reload";
    EXPECT_TRUE(apiRequests("DELETE").empty());

    auto flow = card->revoke();
    ASSERT_TRUE(dialogShown(pleaseConfirm, loseConnection));
    answer(QStringLiteral("Confirm"));
    runTask(std::move(flow));
    ASSERT_TRUE(waitForLoad(home));
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::None);
    EXPECT_FALSE(stored(SecretStoreKeys::userProfile));
    EXPECT_FALSE(stored(SecretStoreKeys::cert));
    EXPECT_TRUE(serviceProfile(profile.serial)->revoked);
    EXPECT_TRUE(waitUntil([] { return eduroamConnections().isEmpty(); })) << "the eduroam connection goes";
    const auto absent = eduroamAbsent();
    EXPECT_TRUE(absent.accepted()) << absent;
    const auto replay = eapTlsReplay(dev.service(), files.path());
    EXPECT_TRUE(replay.rejected()) << "the revoked certificate is refused: " << replay;
    EXPECT_EQ(logs.records(QStringLiteral("Revoking profile ") + profile.serial, LogLevel::INFO).size(), 1u);
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
}

TEST_F(ProfileCardTest, FailedRevocationShowsTheErrorKeepsEverythingAndReloads) {
    signIn();
    const auto profile = requestDeviceProfile();
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    dev->forceNext({.path = "/api/profile/*", .method = "DELETE", .status = 500});
    auto card = makeCard(ProfileStatus::Valid, profile);
    auto flow = card->revoke();
    ASSERT_TRUE(dialogShown(pleaseConfirm, loseConnection));
    answer(QStringLiteral("Confirm"));
    ASSERT_TRUE(
        dialogShown(somethingWentWrong,
                    QStringLiteral("The server couldn't complete the request please try again later")));
    EXPECT_EQ(refreshes, 0) << "the reload waits for the dialog";
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));

    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(card->isBusy());
    EXPECT_TRUE(stored(SecretStoreKeys::userProfile));
    EXPECT_EQ(eduroamConnections().size(), 1);
    const auto failed = logs.records(QStringLiteral("Failed to revoke profile"), LogLevel::ERROR);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
}

TEST_F(ProfileCardTest, InvalidCardOnlySaysTheProfileIsNoLongerValid) {
    signIn();
    const auto profile = requestDeviceProfile();
    revokeElsewhere(profile);
    auto card = makeCard(ProfileStatus::Invalid, profile);
    EXPECT_EQ(card->createdOn(), QStringLiteral("n/a"));
    EXPECT_EQ(card->validUntil(), formatProfileDate(profile.expirationTime, QStringLiteral("en")));
    dev->clearRequests();

    for (auto flow : {&ProfileCard::rename, &ProfileCard::reinstall, &ProfileCard::revoke}) {
        auto running = (card.get()->*flow)();
        ASSERT_TRUE(dialogShown(somethingWentWrong, noLongerValid));
        EXPECT_FALSE(card->isBusy());
        answer(QStringLiteral("Ok"));
        runTask(std::move(running));
    }
    EXPECT_EQ(card->editStatus(), CardEditStatus::Def) << "the name box stays disabled";
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(dev->requests().empty());
}

TEST_F(ProfileCardTest, RenameRules) {
    signIn();
    const auto profile = requestDeviceProfile(QStringLiteral("Old name"));
    auto card = makeCard(ProfileStatus::Valid, profile);
    EXPECT_EQ(card->nameText(), QStringLiteral("Old name"));
    card->setNameText(QStringLiteral("123456789012345678901"));
    EXPECT_EQ(card->nameText(), QStringLiteral("12345678901234567890")) << "at most 20 characters";

    // def -> editing -> loading (at least the one-second wait) -> def; the service and the keyring hold
    // the new name.
    runTask(card->rename());
    EXPECT_EQ(card->editStatus(), CardEditStatus::Editing);
    card->setNameText(QStringLiteral("Work laptop"));
    QElapsedTimer timer;
    timer.start();
    auto renaming = card->rename();
    EXPECT_EQ(card->editStatus(), CardEditStatus::Loading);
    runTask(std::move(renaming));
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_EQ(card->editStatus(), CardEditStatus::Def);
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_EQ(serviceProfile(profile.serial)->name, "Work laptop");
    EXPECT_EQ(runTask(Api::instance().getLocalUserPFXProfile())->name, QStringLiteral("Work laptop"));
    EXPECT_EQ(logs.records(QStringLiteral("Updating profile name for ") + profile.serial +
                           QStringLiteral(" to Work laptop"))
                  .size(),
              1u);

    // An empty name is no failure: the service names it "No Name"; the box stays empty.
    runTask(card->rename());
    card->setNameText(QString());
    runTask(card->rename());
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_EQ(card->nameText(), QString());
    EXPECT_EQ(serviceProfile(profile.serial)->name, "No Name");

    // A refused rename: the dialog, then def; the box keeps the typed text.
    dev->forceNext({.path = "/api/profile/*", .method = "PUT", .status = 500});
    runTask(card->rename());
    card->setNameText(QStringLiteral("Refused"));
    auto refused = card->rename();
    ASSERT_TRUE(dialogShown(somethingWentWrong, renameFailed));
    EXPECT_EQ(card->editStatus(), CardEditStatus::Loading);
    answer(QStringLiteral("Ok"));
    runTask(std::move(refused));
    EXPECT_EQ(card->editStatus(), CardEditStatus::Def);
    EXPECT_EQ(card->nameText(), QStringLiteral("Refused"));
    EXPECT_EQ(serviceProfile(profile.serial)->name, "No Name");
    EXPECT_EQ(logs.records(QStringLiteral("Failed to update profile name"), LogLevel::ERROR).size(), 1u);
    EXPECT_EQ(refreshes, 0) << "a rename does not reload the page";
}

TEST_F(ProfileCardTest, FlowOfADiscardedCardEndsWithoutDialog) {
    signIn();
    const auto profile = requestDeviceProfile();
    dev->forceNext({.path = "/api/profile/*", .method = "PUT", .status = 500});
    auto card = makeCard(ProfileStatus::Valid, profile);
    runTask(card->rename());
    auto renaming = card->rename();
    card->hide();
    card.reset();
    runTask(std::move(renaming));
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_EQ(logs.records(QStringLiteral("Failed to update profile name"), LogLevel::ERROR).size(), 1u);
}
