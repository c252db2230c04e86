// The device profile card and its four actions against the local provisioning service, the private
// keyring and the NetworkManager installer on the NetworkManager mock; the card's date format, the
// operating system's name and the error mapping on their own.

#include "ConnectProxy.h"
#include "EapTlsProof.h"
#include "ProfileScreensFixture.h"
#include "TestKeyring.h"
#include "platform/OsRelease.h"
#include "platform/PlatformException.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_api_package/src/HttpClient.h"
#include "velumi_connect_desktop/actions/ProfileInstallStatus.h"
#include "velumi_connect_desktop/cli/StatusReport.h"
#include "velumi_connect_desktop/util/CertificateStart.h"
#include "velumi_connect_desktop/util/ProfileDate.h"
#include "velumi_wifi/EduroamIdentities.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace test;

namespace {

// The dialog texts are spelled out here instead of being taken from the app, so changing a text
// there makes these tests fail until both agree. The same constants serve as expected titles and
// bodies throughout, for the card's four actions and for both dialogs of a flow, the question and
// the outcome.
const QString pleaseConfirm = QStringLiteral("Please confirm");
const QString somethingWentWrong = QStringLiteral("Something went wrong");
const QString noLongerValid = QStringLiteral("This profile is no longer valid");
// Asked by installNewProfile() when the card has no profile. The three questions of requestNew()
// are separate constants further down, because that action words its consent by the state of the
// profile and of the account.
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
const QString information = QStringLiteral("Information");
const QString installedNotice =
    QStringLiteral("eduroam is set up. This computer now connects to eduroam by itself whenever it is in "
                   "range; this app does not need to stay open.");
const QString requestNewQuestion =
    QStringLiteral("A new profile will be installed on this computer and the current one revoked. Devices "
                   "using the current profile will lose connection to eduroam.");
const QString requestNewInvalidQuestion =
    QStringLiteral("A new profile will be installed on this computer in place of the current one, which is "
                   "no longer valid.");
// This consent has to name the gap without a profile, because at the limit the old profile is
// revoked first. The other two requestNew() questions belong to flows in which no such gap arises.
const QString requestNewAtLimitQuestion = QStringLiteral(
    "Your account holds the most profiles it may have, so the current profile must be revoked first to "
    "make room for the new one. Until the new profile is installed, this computer has no eduroam profile. "
    "Devices using the current profile will lose connection to eduroam.");
// The leading space is part of the text: the sentence is appended to an error message, as in
// unknownMessage + nothingChanged. Where it is searched for on its own, it is trimmed first, so
// that a differently joined sentence would be found too.
const QString nothingChanged =
    QStringLiteral(" Nothing was changed: this computer keeps its profile and its eduroam connection.");
const QString previousKept = QStringLiteral(
    "The new profile is installed and eduroam works with it, but the previous profile could not be "
    "revoked. It is listed under \"Other velumi profiles\", where you can revoke it.");
// Like nothingChanged, this is an ending that follows the actual error, hence the leading space.
// It names "Install new profile", the action of a card whose stored record is gone; the variant
// after it names "Request new", for a card whose revoked record is still in the keyring.
const QString withoutProfile = QStringLiteral(
    " The previous profile was revoked, so this computer has no eduroam profile now. Press \"Install new "
    "profile\" to get one once the problem is solved.");
const QString withoutProfileRecordKept = QStringLiteral(
    " The previous profile was revoked, so this computer has no eduroam profile now. Press \"Request new\" "
    "to get one once the problem is solved.");
const QString emptyNameRefused = QStringLiteral("Please enter a name for the profile.");

devservice::Scenario restricted() {
    devservice::Scenario scenario;
    scenario.accountRestricted = true;
    return scenario;
}

// Takes the kind of limit as an argument because the service may report it in two spellings, and
// both have to lead to the same message.
devservice::Scenario limited(devservice::ProfileLimit limit) {
    devservice::Scenario scenario;
    scenario.profileLimit = limit;
    return scenario;
}

// Each test starts without NetworkManager connections. Cards come about in two ways: makeCard()
// builds one alone, with a counter in place of the page's reload, while openHome() gives a real
// page whose card is replaced when it reloads. Tests on a lone card check refreshes, those on a
// page look at the page's new card.
class ProfileCardTest : public ProfileScreensTest {
protected:
    // Runs once, before the first test of the suite, so the module is on its channel before any
    // test installs a connection.
    static void SetUpTestSuite() { NetworkManagerModule::registerOnChannel(); }

    // The base fixture is set up first. Connections left by an earlier test are then removed,
    // since many tests count them and expect exactly one or none.
    void SetUp() override {
        ProfileScreensTest::SetUp();
        removeAllConnections();
    }

    // A card made as the home page makes it, whose reloads are counted.
    std::unique_ptr<ProfileCard> makeCard(ProfileStatus status, std::optional<PFXProfile> profile) {
        // The callback captures the fixture, not the card, so counting still works after a flow
        // has outlived its card. The card itself has to go before the fixture does, which holds
        // for a card kept in a local variable of the test.
        return std::make_unique<ProfileCard>(*app.app, app->actions().deviceProfiles, status,
                                             std::move(profile), [this] { ++refreshes; });
    }

    // Answers the confirmation, then the error dialog with the message, if any, and waits for the flow.
    void confirmAndExpect(QCoro::Task<> flow, const std::optional<QString>& message) {
        // An ASSERT in this helper leaves the helper, not the calling test, so a missing dialog
        // ends the wait here and the caller's own checks still run. The flow has already been
        // started by the caller: a QCoro task runs up to its first suspension when it is called,
        // which is why the question can appear before runTask().
        ASSERT_TRUE(dialogShown(pleaseConfirm, firstInstallQuestion));
        answer(QStringLiteral("Confirm"));
        if (message) {
            ASSERT_TRUE(dialogShown(somethingWentWrong, *message));
            // Callers in a loop must set refreshes back to 0 before they come here, or the reload
            // of the previous round would be counted as one that came too early.
            EXPECT_EQ(refreshes, 0) << "the reload waits for the dialog";
            answer(QStringLiteral("Ok"));
        }
        // Run last, because the flow is suspended on its dialogs: waiting for it before they are
        // answered would not come to an end.
        runTask(std::move(flow));
    }

    // Number of times a card from makeCard() has asked for a reload. Finished installations,
    // failures and revocations are expected to ask once; a declined question, a rename and a
    // refused action on an invalid profile not at all.
    int refreshes = 0;
};

} // namespace

// The date format of the card and the tiles, shown without conversion to another zone.
TEST(ProfileDateTest, LongDateAndTimeInEachLanguage) {
    // The three times cover the traps of the format. 9:24:05 needs a leading zero in German but
    // none in English, 21:07:09 becomes 9:07:09 PM in English only, and midnight has to read
    // 12:00:00 AM and not 0:00:00. The local time shows that a value without a UTC zone is printed
    // by its own clock as well.
    const QDateTime utc(QDate(2024, 12, 14), QTime(9, 24, 5), QTimeZone::utc());
    const QDateTime evening(QDate(2025, 3, 2), QTime(21, 7, 9), QTimeZone::utc());
    const QDateTime local(QDate(2024, 5, 1), QTime(0, 0, 0), Qt::LocalTime);
    // The row with toOffsetFromUtc(3600) is the same instant as utc, one hour further east. It has
    // to print 10:24:05, which shows that the value's own offset decides and nothing is turned
    // back to UTC. An invalid QDateTime gives "n/a".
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
        // The expected text is read as UTF-8 because of the umlaut in "März"; the language codes
        // are plain ASCII, so Latin-1 is enough for them.
        EXPECT_EQ(formatProfileDate(c.time, QString::fromLatin1(c.language)), QString::fromUtf8(c.expected))
            << c.time.toString(Qt::ISODate).toStdString() << " " << c.language;
    }
}

TEST(OsReleaseTest, NameWithoutQuotes) {
    // NAME must be matched as a whole key at the start of the trimmed line: PRETTY_NAME before it
    // is passed over, and a line starting with # does not count. Double quotes, single quotes and
    // no quotes are all accepted. Inside double quotes a backslash escape is undone, so \"hi\" \$x
    // becomes "hi" $x. An empty value counts as no name at all.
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
        // The content is streamed into the message, since the rows have no title and the failing
        // one could not be told apart otherwise.
        EXPECT_EQ(osReleaseName(QString::fromUtf8(c.content)), c.name) << c.content;
    }
}

TEST(OsReleaseTest, FirstReadableFileOrLinux) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile is local to the lambda, so it is closed and its buffer written out when the lambda
    // returns. The files are therefore complete before operatingSystemName() reads them.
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
    // A file that can be read but has no NAME ends the search: the result is the fallback "Linux",
    // although usr-lib would have had a name. Only a file that cannot be read, such as the missing
    // one above, hands over to the next.
    EXPECT_EQ(operatingSystemName({withoutName, usrLib}), QStringLiteral("Linux"))
        << "the first readable file decides";
    EXPECT_EQ(operatingSystemName({missing}), QStringLiteral("Linux"));
    // Without arguments the function looks at the machine the test runs on. Its name differs from
    // one computer to the next, so only a non-empty result can be expected.
    EXPECT_FALSE(operatingSystemName().isEmpty());
}

TEST(ProfileInstallStatusTest, ClientFailureWithoutErrorResult) {
    // The exception is built without an error result from the service, so there is no sub id to
    // map. The outcome falls back to errorUnknown, and the note keeps the reason apart from what
    // the user reads.
    const auto failure = profileInstallFailureFor(VelumiApiException(
        ExceptionType::clientFailure, QStringLiteral("requestProfile (PFX) client failure")));
    EXPECT_EQ(failure.status, ProfileInstallStatus::errorUnknown);
    EXPECT_EQ(failure.note, QStringLiteral("Api error response was null on client failure"));
}

TEST(ProfileInstallStatusTest, TheWifiInstallersRefusalsHaveOutcomesOfTheirOwn) {
    // The failures are held as exception_ptr because the mapping has to cope with any exception
    // type. The last row proves that the type counts: a runtime_error whose text happens to be
    // NM_TOO_OLD is still an unknown error, while a PlatformException with that code gets an
    // outcome of its own.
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
        // Guards against a status added to the mapping without a text, which would open an empty
        // dialog.
        EXPECT_FALSE(profileInstallMessage(c.status).isEmpty());
    }
    // A distinct status would be of no use to the user if its text were the general one, so the
    // two texts are compared as well.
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

    // The call returns as soon as the flow waits for its question. The checks that follow look at
    // the card in that suspended state, and the flow is finished only by runTask() further down.
    auto flow = card->installNewProfile();
    auto* question = waitForDialog(dialogs());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), pleaseConfirm);
    EXPECT_EQ(question->body(), firstInstallQuestion);
    EXPECT_EQ(question->buttons(), (QStringList{QStringLiteral("Confirm"), QStringLiteral("Cancel")}));
    // The index counts in the button list checked above: 0 is Confirm, 1 is Cancel. Emphasis
    // therefore lies on the choice that leaves other eduroam configurations alone.
    EXPECT_EQ(question->emphasizedButton(), 1) << "Cancel is the emphasised button";
    EXPECT_TRUE(card->isBusy()) << "the button is gone while the flow runs";
    // The second flow can be run to its end here although nobody answers a dialog, because a busy
    // card returns at once. If it asked its own question, this line would wait for an answer that
    // does not come.
    runTask(card->installNewProfile());
    EXPECT_EQ(dialogs().openDialogs().size(), 1) << "a second press asks nothing";
    answer(QStringLiteral("Confirm"));
    // This has to be watched while the flow is still suspended in its work. After runTask() the
    // installation is over and there is no progress left to see.
    EXPECT_TRUE(waitUntil([&] { return !card->progressText().isEmpty(); }))
        << "the progress says what the installation is doing";
    runTask(std::move(flow));
    EXPECT_EQ(apiRequests("POST").size(), 1u) << "one profile requested";

    // The reload starts before the notice is answered, so the page is already loading while the
    // dialog is open. From here on the card is fetched from the page again, since the pointer
    // taken at the start belongs to the card before the reload.
    EXPECT_EQ(home->content(), HomePage::Content::Loading) << "the page reloads";
    ASSERT_TRUE(dialogShown(information, installedNotice)) << "eduroam works without the app";
    answer(QStringLiteral("Ok"));
    ASSERT_TRUE(waitForLoad(home));
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::Valid);
    EXPECT_EQ(home->card()->installation(), ProfileCard::Installation::SetUp);
    EXPECT_TRUE(home->tiles().isEmpty());

    // With no earlier profile there is no name to carry over, so the new profile is named after
    // the operating system. The same name must show up on the card, in the keyring's record and in
    // the log.
    const QString name = operatingSystemName();
    EXPECT_EQ(home->card()->nameText(), name);
    const auto storedProfile = runTask(Api::instance().getLocalUserPFXProfile());
    ASSERT_TRUE(storedProfile);
    EXPECT_EQ(storedProfile->name, name);
    EXPECT_EQ(home->card()->serial(), storedProfile->serial);
    EXPECT_EQ(eduroamConnections().size(), 1) << "the eduroam connection is in NetworkManager";
    // A stored connection alone would not prove much. This check takes what NetworkManager holds
    // and tries it against the service, so a wrong key, certificate or identity would show up
    // here.
    const auto proof = eapTlsCheck(dev.service());
    EXPECT_TRUE(proof.accepted()) << "what NetworkManager holds gets onto the network: " << proof;
    EXPECT_EQ(logs.records(QStringLiteral("Requesting new profile for ") + name +
                               QStringLiteral(" on DeviceType.linux"),
                           LogLevel::INFO)
                  .size(),
              1u);
    // A successful first installation must not log anything from WARNING up, otherwise harmless
    // steps would look like problems in a user's log.
    EXPECT_TRUE(logs.atLeast(LogLevel::WARNING).empty());
}

TEST_F(ProfileCardTest, DecliningTheFirstInstallationCallsNothing) {
    signIn();
    auto card = makeCard(ProfileStatus::None, std::nullopt);
    // Signing in has already talked to the service. Clearing the list makes the later check for no
    // requests a statement about the declined flow alone.
    dev->clearRequests();
    // A question can be declined in two ways: by its Cancel button, or by closing it without
    // choosing. Both must end the flow without an error dialog, and the card must be usable for
    // the second round, which reuses it.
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
    // The asterisk stands for the last part of the path, so that a forced answer fits whatever
    // follows /api/profile/. The method in each forced answer keeps it from catching other
    // requests on the same path.
    const std::string newProfile = "/api/profile/*";
    // An empty note means that the row makes no claim about one. The dropped connection is forced
    // five times, because a request that got no answer may be repeated and a repetition must not
    // succeed; the answers with a status are needed once.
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
        // Every round needs its own zero, since confirmAndExpect() requires that no reload has
        // happened while the error dialog is open.
        refreshes = 0;
        // A watch of its own per row limits the log counts to that row. Counting over the whole
        // test would find one more failure record in each round.
        const LogWatch watch;
        auto card = makeCard(ProfileStatus::None, std::nullopt);
        confirmAndExpect(card->installNewProfile(), c.message);
        EXPECT_EQ(refreshes, 1);
        EXPECT_FALSE(stored(SecretStoreKeys::userProfile));
        const auto failed = watch.records(QStringLiteral("Failed to request new profile"), LogLevel::ERROR);
        ASSERT_EQ(failed.size(), 1u);
        // The log names the exception type even where the user reads only the general message, so
        // the cause can still be found from a report.
        EXPECT_TRUE(
            failed.front().exception.value_or(QString()).startsWith(QStringLiteral("VelumiApiException")));
        EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
        if (c.note) {
            EXPECT_EQ(watch.records(*c.note, LogLevel::INFO).size(), 1u);
        }
        // Takes the row's restriction or limit away again, so the next row begins with an ordinary
        // account.
        dev->resetScenario();
    }
    // Checked once after the last row: a single row that had installed something would leave its
    // connection behind and be noticed here.
    EXPECT_TRUE(eduroamConnections().isEmpty());
}

// A request that fails at the proxy: the card's message names the proxy, and the cause is logged once.
TEST_F(ProfileCardTest, FailedRequestThroughAProxyNamesIt) {
    signIn();
    test::ConnectProxy closing;
    // The proxy accepts the connection and then closes the tunnel, so the failure happens between
    // the app and the proxy and not at the service.
    closing.setClosesTunnels(true);
    // The overrides are installed globally and so reach the requests of a card built afterwards.
    // The port is asked from the running proxy, both for the configuration here and for the
    // expected message, because it is not fixed.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides(ProxyConfig{
        QStringLiteral("127.0.0.1"), QString::number(closing.port()), std::nullopt, std::nullopt}));
    const LogWatch watch;
    auto card = makeCard(ProfileStatus::None, std::nullopt);
    confirmAndExpect(
        card->installNewProfile(),
        QStringLiteral("The proxy server 127.0.0.1:%1 closed the connection. Check the proxy settings.")
            .arg(closing.port()));
    const auto failed = watch.records(QStringLiteral("Failed to request new profile"), LogLevel::ERROR);
    ASSERT_EQ(failed.size(), 1u);
    // The kind of failure stays internetFailure, as for any lost connection; it is the message for
    // the user that becomes more exact by naming the proxy.
    EXPECT_TRUE(failed.front().exception.value_or(QString()).contains(QStringLiteral("internetFailure")));
    EXPECT_FALSE(stored(SecretStoreKeys::userProfile));
    // Puts default overrides back in place of the ones with the proxy, which ends with this test
    // and could not serve later requests.
    ProxiedHttpOverrides::install(ProxiedHttpOverrides());
}

TEST_F(ProfileCardTest, ExpiredSessionGivesTheSessionMessageWithoutLeavingTheScreen) {
    // Negative lifetimes make tokens that ran out 60 seconds before they were issued. All three
    // are expired, so there is none left with which the session could be renewed.
    devservice::TokenLifetimes expired{std::chrono::seconds(-60), std::chrono::seconds(-60),
                                       std::chrono::seconds(-60)};
    storeTokens(dev->mintTokens(expired));
    // With such tokens initApi() reports failure. The app is created nevertheless, without opening
    // a page, so that the card has to deal with the missing session by itself and the route can be
    // expected to stay None.
    EXPECT_FALSE(initApi());
    createApp();
    auto card = makeCard(ProfileStatus::None, std::nullopt);
    confirmAndExpect(card->installNewProfile(), noSessionMessage);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(app->currentRoute(), App::Route::None) << "no navigation to the login screen";
}

TEST_F(ProfileCardTest, RequestNewInValidInstallsTheNewProfileBeforeRevokingTheOld) {
    signIn();
    const auto old = requestDeviceProfile(QStringLiteral("Büro Nord"));
    runTask(VelumiWifi::install(old));
    // The old key and certificate are saved before the renewal, because NetworkManager holds only
    // the new ones afterwards. The check must accept them here; otherwise their rejection at the
    // end would prove nothing about the revocation.
    const QTemporaryDir oldFiles;
    const auto oldProof = eapTlsCheck(dev.service(), {QStringLiteral("--save"), oldFiles.path()});
    ASSERT_TRUE(oldProof.accepted()) << oldProof;
    // The content does not matter. The record only has to exist, so that its absence after the
    // flow shows that it was removed with the old profile.
    runTask(SecretStore::write(SecretStoreKeys::cert, QStringLiteral("{}")));
    auto card = makeCard(ProfileStatus::Valid, old);
    dev->clearRequests();

    auto flow = card->requestNew();
    // The card is busy before any question is open, since requestNew() first has to read the
    // account to know which question to ask, or whether to refuse.
    EXPECT_TRUE(card->isBusy()) << "progress from the press";
    EXPECT_EQ(card->progressText(), QStringLiteral("Checking your account…"));
    ASSERT_TRUE(dialogShown(pleaseConfirm, requestNewQuestion));
    EXPECT_EQ(dialogs().top()->buttons(),
              (QStringList{QStringLiteral("Request new"), QStringLiteral("Cancel")}));
    // Reading the account is allowed before the consent, so only POST and DELETE are ruled out at
    // this point, not requests as such.
    EXPECT_TRUE(apiRequests("POST").empty() && apiRequests("DELETE").empty()) << "nothing before the consent";
    EXPECT_EQ(card->progressText(), QString()) << "no progress while the question waits for the user";
    answer(QStringLiteral("Request new"));
    EXPECT_TRUE(
        waitUntil([&] { return card->progressText() == QStringLiteral("Requesting a new profile…"); }));
    // The flow ends before the notice is answered: the notice after a success does not hold it up,
    // unlike the question and the error dialogs.
    runTask(std::move(flow));

    ASSERT_TRUE(dialogShown(information, installedNotice));
    answer(QStringLiteral("Ok"));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(card->isBusy()) << "the busy state ends with the flow";
    const auto revoked = serviceProfile(old.serial);
    ASSERT_TRUE(revoked);
    EXPECT_TRUE(revoked->revoked);
    EXPECT_FALSE(stored(SecretStoreKeys::cert)) << "the legacy record went with the old profile";
    const auto renewed = runTask(Api::instance().getLocalUserPFXProfile());
    ASSERT_TRUE(renewed);
    // A different serial shows that the stored record was really replaced. The name, in contrast,
    // has to be the old one, not the operating system's name that a first installation uses.
    EXPECT_NE(renewed->serial, old.serial);
    EXPECT_EQ(renewed->name, QStringLiteral("Büro Nord")) << "the user's name goes with the new profile";
    EXPECT_EQ(apiRequests("DELETE"), std::vector<std::string>{"/api/profile/" + old.serial.toStdString()});
    EXPECT_EQ(apiRequests("POST").size(), 1u);
    // The order is read from the positions in the service's request list. If the POST comes at
    // position 3 and the DELETE at 4, then 3 < 4 holds. Both are known to exist from the two
    // checks above, so neither search can end at the list's end.
    const auto all = dev->requests();
    const auto deleteAt =
        std::find_if(all.begin(), all.end(), [](const auto& r) { return r.method == "DELETE"; });
    const auto postAt =
        std::find_if(all.begin(), all.end(), [](const auto& r) { return r.method == "POST"; });
    EXPECT_LT(postAt - all.begin(), deleteAt - all.begin()) << "the old profile is revoked last";
    EXPECT_EQ(eduroamConnections().size(), 1);
    const auto renewedProof = eapTlsCheck(dev.service());
    EXPECT_TRUE(renewedProof.accepted()) << "the new files get onto the network: " << renewedProof;
    // Uses the files saved before the renewal. The new connection works while the old certificate
    // is refused, so revoking reached the network access itself and not just the list of profiles.
    const auto oldReplay = eapTlsReplay(dev.service(), oldFiles.path());
    EXPECT_TRUE(oldReplay.rejected()) << "the old serial is revoked: " << oldReplay;
    EXPECT_EQ(
        logs.records(QStringLiteral("Rerequesting new profile for Büro Nord on DeviceType.linux")).size(),
        1u);
}

TEST_F(ProfileCardTest, RequestNewInInvalidRevokesNothingAndShowsTheServiceRefusal) {
    signIn();
    const auto old = requestDeviceProfile();
    // The profile is revoked at the service without the card's doing, as another device would do
    // it. The keyring still holds the record, which is exactly the state Invalid.
    revokeElsewhere(old);
    dev->clearRequests();

    // The two rows fail at different points. The restricted account is refused before the
    // question, with its plain message; the other one fails after the consent, so its message goes
    // on to say that nothing was changed.
    const struct {
        devservice::Scenario scenario;
        std::optional<ForcedAnswer> forced;
        QString question; // empty: refused before any question
        QString message;
    } cases[] = {
        {restricted(), std::nullopt, QString(), restrictedMessage},
        {{},
         ForcedAnswer{.path = "/api/profile/*", .method = "POST", .status = 400, .errorSubId = "not_today"},
         requestNewInvalidQuestion,
         unknownMessage + nothingChanged},
    };
    for (const auto& c : cases) {
        dev->setScenario(c.scenario);
        if (c.forced) {
            dev->forceNext(*c.forced);
        }
        refreshes = 0;
        auto card = makeCard(ProfileStatus::Invalid, old);
        auto flow = card->requestNew();
        if (!c.question.isEmpty()) {
            ASSERT_TRUE(dialogShown(pleaseConfirm, c.question));
            answer(QStringLiteral("Request new"));
        }
        ASSERT_TRUE(dialogShown(somethingWentWrong, c.message));
        // The flow is still waiting for this dialog, so the card must not accept another action
        // until it is answered.
        EXPECT_TRUE(card->isBusy());
        answer(QStringLiteral("Ok"));
        runTask(std::move(flow));
        EXPECT_EQ(refreshes, 1);
    }
    // The counts from here on are totals over both rows. One POST and one failure record therefore
    // both come from the second row, since the restricted account gets neither as far as the
    // request nor as far as its log entry.
    EXPECT_TRUE(apiRequests("DELETE").empty()) << "nothing is revoked in state invalid";
    EXPECT_EQ(apiRequests("POST").size(), 1u) << "a restricted account asks for nothing";
    EXPECT_EQ(logs.records(QStringLiteral("Failed to rerequest new profile"), LogLevel::ERROR).size(), 1u);
    // This note is logged as WARNING for a renewal, whereas the first installation logs the same
    // text as INFO.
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
    // The service answers with something that cannot be read as its reply. That is a failure of
    // another kind than a reported error, and it must still go through the same path: dialog, then
    // reload, then a card that is no longer busy.
    dev->forceNext({.path = "/api/profile/*", .method = "POST", .kind = ForcedAnswer::Kind::garbage});
    auto card = makeCard(ProfileStatus::Invalid, old);
    auto flow = card->requestNew();
    ASSERT_TRUE(dialogShown(pleaseConfirm, requestNewInvalidQuestion));
    answer(QStringLiteral("Request new"));
    ASSERT_TRUE(dialogShown(somethingWentWrong, unknownMessage + nothingChanged));
    EXPECT_EQ(refreshes, 0) << "the reload waits for the dialog";
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(card->isBusy());
    const auto failed = logs.records(QStringLiteral("Failed to rerequest new profile"), LogLevel::ERROR);
    ASSERT_EQ(failed.size(), 1u);
    // The log keeps a stack trace because the message says nothing about the cause here.
    EXPECT_FALSE(failed.front().stacktrace.value_or(QString()).isEmpty());
}

// "Request new" on a valid, installed profile against each answer of the service. For every row: the
// requests the service received, the keyring's "user-profile" and NetworkManager's eduroam connections
// before and after, and that the computer never was without an eduroam connection meanwhile.
TEST_F(ProfileCardTest, RequestNewNeverLeavesTheComputerWithoutEduroam) {
    signIn();
    // The three states a row may end in. Each has its own set of checks on the keyring, on
    // NetworkManager and on the service's list at the end of the loop.
    enum class After {
        replaced,     // the new profile stored and installed, the old one revoked
        untouched,    // the old profile, its record and its connection exactly as before
        previousKept, // the new profile stored and installed, the old one still listed
    };
    using Kind = ForcedAnswer::Kind;
    // Shared as a named value since it is the plain failure case: the new profile is refused once
    // the user has agreed. The variants with a dropped or late answer are written out in their
    // rows.
    const ForcedAnswer postFails{.path = "/api/profile/*", .method = "POST", .status = 500};
    // The rows differ in where the flow stops, and the requests show it. A refusal by the
    // account's status ends after one request, a failed POST ends before the DELETE, and a failed
    // DELETE comes when the new profile is already in use. At the limit the last two change
    // places.
    const struct {
        const char* what;
        devservice::Scenario scenario;
        std::optional<ForcedAnswer> forced;
        bool atLimit;     // the realm's limit is the account's count of profiles
        bool shortLimit;  // the client's time limit is shorter than the answer's delay
        QString question; // empty: no question
        QString message;  // empty: the installed notice
        std::vector<std::string> requests;
        After after;
    } rows[] = {
        {"normal account",
         {},
         std::nullopt,
         false,
         false,
         requestNewQuestion,
         QString(),
         {"GET status", "GET realm", "GET list", "POST new", "DELETE old"},
         After::replaced},
        {"restricted account",
         restricted(),
         std::nullopt,
         false,
         false,
         QString(),
         restrictedMessage,
         {"GET status"},
         After::untouched},
        {"at the limit, the old order after consent",
         {},
         std::nullopt,
         true,
         false,
         requestNewAtLimitQuestion,
         QString(),
         {"GET status", "GET realm", "GET list", "DELETE old", "POST new"},
         After::replaced},
        {"request fails with 500",
         {},
         postFails,
         false,
         false,
         requestNewQuestion,
         unknownMessage + nothingChanged,
         {"GET status", "GET realm", "GET list", "POST new"},
         After::untouched},
        {"request dropped",
         {},
         ForcedAnswer{.path = "/api/profile/*", .method = "POST", .kind = Kind::drop, .times = 5},
         false,
         false,
         requestNewQuestion,
         noConnectionMessage + nothingChanged,
         {"GET status", "GET realm", "GET list", "POST new"},
         After::untouched},
        {"request times out",
         {},
         ForcedAnswer{.path = "/api/profile/*",
                      .method = "POST",
                      .kind = Kind::delay,
                      .delay = std::chrono::seconds(4),
                      .times = 5},
         false,
         true,
         requestNewQuestion,
         noConnectionMessage + nothingChanged,
         {"GET status", "GET realm", "GET list", "POST new"},
         After::untouched},
        {"the account cannot be read",
         {},
         ForcedAnswer{.path = "/api/user/status", .method = "GET", .status = 500},
         false,
         false,
         QString(),
         unknownMessage + nothingChanged,
         {"GET status"},
         After::untouched},
        {"the final revoke fails",
         {},
         ForcedAnswer{.path = "/api/profile/*", .method = "DELETE", .status = 500},
         false,
         false,
         requestNewQuestion,
         previousKept,
         {"GET status", "GET realm", "GET list", "POST new", "DELETE old"},
         After::previousKept},
    };
    // Reads the connections in a way that can be compared with a profile's identity and serial,
    // which the plain list from eduroamConnections() is not used for here.
    const EduroamIdentities identities;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The row is prepared under the default scenario. A restriction or limit set earlier would
        // already refuse the request for the old profile.
        dev->resetScenario();
        removeAllConnections();
        const auto old = requestDeviceProfile(QStringLiteral("Büro Nord"));
        ASSERT_TRUE(runTask(VelumiWifi::install(old)));
        auto scenario = row.scenario;
        if (row.atLimit) {
            // The limit is set to the number of profiles the account has at this moment. With only
            // the row's own profile listed that is 1, so 1 of 1 is used and there is no room for a
            // second one until the old one is revoked.
            scenario.maxProfiles =
                static_cast<int>(runTask(Profile::getUserProfiles(Api::instance())).size());
        }
        dev->setScenario(scenario);
        // Both copies are taken after the preparation and before the flow, so "untouched" can be
        // checked as exact equality with them.
        const auto recordBefore = stored(SecretStoreKeys::userProfile);
        const auto connectionsBefore = eduroamConnections();
        ASSERT_EQ(connectionsBefore.size(), 1);
        if (row.shortLimit) {
            // Two seconds against an answer delayed by four: the client gives up first. The limit
            // is shortened only after the preparation, so that the row's own setup keeps the
            // normal one.
            Api::instance().httpClient().setRequestTimeout(std::chrono::seconds(2));
        }
        if (row.forced) {
            dev->forceNext(*row.forced);
        }
        // Comes after every request of the preparation, including the list read for the limit,
        // which would otherwise appear as an additional "GET list" in the row.
        dev->clearRequests();
        refreshes = 0;
        // The timer looks at the connections every 25 ms while the test waits for dialogs and for
        // the flow. The flag stays true once set, so a gap that has closed again by the end of the
        // flow is still reported.
        bool everWithout = false;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout,
                         [&] { everWithout = everWithout || eduroamConnections().isEmpty(); });
        sampler.start(25);

        auto card = makeCard(ProfileStatus::Valid, old);
        auto flow = card->requestNew();
        if (!row.question.isEmpty()) {
            ASSERT_TRUE(dialogShown(pleaseConfirm, row.question));
            answer(QStringLiteral("Request new"));
        }
        // A row with no message is a success and must end in the information notice; any other row
        // must end in the error dialog with its exact text. The notice and the error thus can't be
        // mistaken for each other.
        ASSERT_TRUE(dialogShown(row.message.isEmpty() ? information : somethingWentWrong,
                                row.message.isEmpty() ? installedNotice : row.message));
        answer(QStringLiteral("Ok"));
        runTask(std::move(flow));
        sampler.stop();
        // Puts the usual time limit back for every row, as the client is shared and a later row
        // would otherwise run with two seconds.
        Api::instance().httpClient().setRequestTimeout(HttpClient::buildRequestTimeout());
        EXPECT_EQ(refreshes, 1);
        EXPECT_FALSE(card->isBusy());

        std::vector<std::string> requests;
        for (const auto& request : dev->requests()) {
            // The service records requests of other listeners too. Only those to the API belong to
            // the order that the rows describe.
            if (request.listener != "api") {
                continue;
            }
            std::string entry;
            // Paths are turned into short names so the rows can be written without serials. A
            // DELETE is called "DELETE old" only if it carries the old serial; anything unexpected
            // keeps its method and path and so makes the comparison fail with a readable entry.
            if (request.path == "/api/user/status") {
                entry = "GET status";
            } else if (request.path == "/api/realm") {
                entry = "GET realm";
            } else if (request.path == "/api/profile" || request.path == "/api/profile/") {
                entry = "GET list";
            } else if (request.method == "POST") {
                entry = "POST new";
            } else if (request.method == "DELETE" &&
                       request.path == "/api/profile/" + old.serial.toStdString()) {
                entry = "DELETE old";
            } else {
                entry = request.method + " " + request.path;
            }
            // Equal neighbours count as one: five dropped attempts to create a profile give a
            // single "POST new". Two equal requests with another one between them would still be
            // listed twice.
            if (requests.empty() || requests.back() != entry) { // a dropped answer may be asked again
                requests.push_back(entry);
            }
        }
        EXPECT_EQ(requests, row.requests);

        const auto now = runTask(Api::instance().getLocalUserPFXProfile());
        // Holds in every row, also after a failure: the keyring must have a profile, either the
        // old or the new one.
        ASSERT_TRUE(now);
        const auto connections = eduroamConnections();
        ASSERT_EQ(connections.size(), 1) << "one eduroam connection";
        const auto listed = runTask(Profile::getUserProfiles(Api::instance()));
        const bool oldListed = std::any_of(listed.begin(), listed.end(),
                                           [&](const Profile& p) { return p.serial == old.serial; });
        const auto facts = runTask(identities.readConnections());
        // The record is compared as stored text and the connections as a whole, so writing the
        // same profile again under a new connection would fail here. That is stricter than finding
        // some working connection.
        if (row.after == After::untouched) {
            EXPECT_EQ(stored(SecretStoreKeys::userProfile), recordBefore) << "the keyring's record as it was";
            EXPECT_EQ(connections, connectionsBefore) << "the same connection";
            EXPECT_TRUE(oldListed) << "the old profile is not revoked";
            EXPECT_TRUE(holdsProfile(facts, old.identity, old.serial));
        } else {
            EXPECT_NE(now->serial, old.serial);
            EXPECT_EQ(now->name, QStringLiteral("Büro Nord"));
            EXPECT_NE(connections, connectionsBefore) << "the new connection";
            EXPECT_TRUE(holdsProfile(facts, now->identity, now->serial));
            // One comparison covers both remaining states: with previousKept the old serial has to
            // be listed still, with replaced it must be gone.
            EXPECT_EQ(oldListed, row.after == After::previousKept)
                << "a previous profile that could not be revoked is listed as another profile";
        }
        // The row at the limit is left out because it cannot avoid the gap: the old profile has to
        // go before the service grants a new one. Its question has told the user so.
        if (!row.atLimit) {
            EXPECT_FALSE(everWithout) << "never without an eduroam connection";
        }
        // The next row starts with no profile at the service.
        for (const auto& profile : runTask(Profile::getUserProfiles(Api::instance()))) {
            revokeElsewhere(profile);
        }
        // Also removes the local record, since revoking at the service does not touch the keyring.
        runTask(SecretStore::remove(SecretStoreKeys::userProfile));
        // Answers whatever dialogs are still open, so that the next row's first dialog is its own
        // and not a leftover.
        while (dialogs().top()) {
            answer(QStringLiteral("Ok"));
        }
    }
}

// At the limit the old profile is revoked before the new one is asked for. Whatever fails after that
// revocation must say that this computer has no profile now, never that nothing was changed; and a
// keyring that cannot drop the revoked record does not get a new profile it could not keep either.
TEST_F(ProfileCardTest, AtTheLimitAFailureAfterTheRevocationSaysTheProfileIsGone) {
    signIn();
    // The rows break the flow at two points after the revocation: when the new profile is
    // requested, and when the old record should be dropped from the keyring. In the second, the
    // list of requests ends with the DELETE, so no profile is requested that could not be stored.
    const struct {
        const char* what;
        bool keyringLocked;
        std::optional<ForcedAnswer> forced;
        std::vector<std::string> requests;
        QString ending; // what to press: the card without a profile, or with the revoked one still stored
    } rows[] = {
        {"the request fails",
         false,
         ForcedAnswer{.path = "/api/profile/*", .method = "POST", .status = 500},
         {"GET /api/user/status", "GET /api/realm", "GET /api/profile", "DELETE old", "POST new"},
         withoutProfile},
        {"the keyring is locked",
         true,
         std::nullopt,
         {"GET /api/user/status", "GET /api/realm", "GET /api/profile", "DELETE old"},
         withoutProfileRecordKept},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        dev->resetScenario();
        removeAllConnections();
        const auto old = requestDeviceProfile(QStringLiteral("Büro Nord"));
        ASSERT_TRUE(runTask(VelumiWifi::install(old)));
        devservice::Scenario scenario;
        // As many profiles are allowed as exist right now, which forces the order with the
        // revocation first.
        scenario.maxProfiles = static_cast<int>(runTask(Profile::getUserProfiles(Api::instance())).size());
        dev->setScenario(scenario);
        if (row.forced) {
            dev->forceNext(*row.forced);
        }
        if (row.keyringLocked) {
            // Locked only now, because the profile had to be stored first. From here on the
            // keyring's contents cannot be changed by the flow.
            lockKeyring();
        }
        dev->clearRequests();
        refreshes = 0;

        auto card = makeCard(ProfileStatus::Valid, old);
        auto flow = card->requestNew();
        ASSERT_TRUE(dialogShown(pleaseConfirm, requestNewAtLimitQuestion));
        answer(QStringLiteral("Request new"));
        // Waits for the dialog itself instead of for an exact text, because the rows fix only the
        // ending of the message. The part before it depends on the error.
        auto* const outcome = waitForDialog(dialogs());
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->title(), somethingWentWrong);
        // The body is copied before the dialog is answered, since the dialog's pointer should not
        // be used once it has been closed.
        const QString message = outcome->body();
        answer(QStringLiteral("Ok"));
        runTask(std::move(flow));
        // Unlocked before the record is looked at, as the check has to tell a record that was kept
        // from a keyring that cannot be read.
        if (row.keyringLocked) {
            unlockKeyring();
        }
        EXPECT_TRUE(message.endsWith(row.ending)) << message.toStdString();
        // In the row with the failed request the record must be gone, in the row with the locked
        // keyring it must still be there. This decides which button the message has to name.
        EXPECT_EQ(stored(SecretStoreKeys::userProfile).has_value(), row.keyringLocked)
            << "the revoked profile is still stored only when the keyring could not drop it";
        EXPECT_FALSE(message.contains(nothingChanged.trimmed())) << message.toStdString();
        EXPECT_EQ(refreshes, 1);

        // Unlike in the table before, repeated requests are kept as separate entries, so a second
        // attempt to create a profile would be noticed here.
        std::vector<std::string> requests;
        for (const auto& request : dev->requests()) {
            if (request.listener != "api") {
                continue;
            }
            std::string entry = request.method + " " + request.path;
            if (request.method == "DELETE") {
                entry = request.path == "/api/profile/" + old.serial.toStdString() ? "DELETE old" : entry;
            } else if (request.method == "POST") {
                entry = "POST new";
            } else if (entry == "GET /api/profile/") {
                entry = "GET /api/profile";
            }
            requests.push_back(entry);
        }
        EXPECT_EQ(requests, row.requests);
        // The old profile was revoked and no new one came about in either row. A listed profile
        // would use up the account's only place without any computer having its key.
        EXPECT_TRUE(runTask(Profile::getUserProfiles(Api::instance())).isEmpty())
            << "no profile at the service that nobody holds";

        runTask(SecretStore::remove(SecretStoreKeys::userProfile));
        while (dialogs().top()) {
            answer(QStringLiteral("Ok"));
        }
    }
}

// NetworkManager's connection removed behind the app's back: "Valid" would be untrue. The card says
// what is missing, offers "Reinstall" first, and the reinstallation brings it back.
TEST_F(ProfileCardTest, ConnectionRemovedBehindTheAppIsNotSetUpUntilReinstalled) {
    signIn();
    const auto profile = requestDeviceProfile();
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    auto* home = openHome();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->card(), nullptr);
    // The starting point matters: the page has seen the connection once, so the later NotSetUp
    // comes from the reload noticing its loss.
    EXPECT_EQ(home->card()->installation(), ProfileCard::Installation::SetUp);

    // The stored record and the profile at the service stay as they are. Only NetworkManager's
    // part is removed, so profileStatus() and installation() have to disagree after the reload.
    removeAllConnections();
    home->refresh();
    ASSERT_TRUE(waitForLoad(home));
    auto* card = home->card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->profileStatus(), ProfileStatus::Valid) << "the service still lists it";
    EXPECT_EQ(card->installation(), ProfileCard::Installation::NotSetUp);

    // Another profile's connection is no better.
    const auto other = issueProfile(QStringLiteral("Phone"));
    ASSERT_TRUE(runTask(VelumiWifi::install(other)));
    // Writes the first profile's record back as the stored one. The keyring then names this
    // profile while NetworkManager holds the connection of "Phone", so merely finding an eduroam
    // connection is not enough for SetUp.
    runTask(
        SecretStore::write(SecretStoreKeys::userProfile, QString::fromStdString(profile.toJson().dump())));
    home->refresh();
    ASSERT_TRUE(waitForLoad(home));
    card = home->card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->installation(), ProfileCard::Installation::NotSetUp);

    // Two notices come one after the other: the one about restarting holds up the flow until it is
    // answered, and the one about the finished setup appears once the flow has ended.
    auto flow = card->reinstall();
    ASSERT_TRUE(dialogShown(information, restartNotice));
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));
    ASSERT_TRUE(dialogShown(information, installedNotice));
    answer(QStringLiteral("Ok"));
    ASSERT_TRUE(waitForLoad(home));
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->card()->installation(), ProfileCard::Installation::SetUp);
    const auto proof = eapTlsCheck(dev.service());
    EXPECT_TRUE(proof.accepted()) << proof;
}

// A computer whose clock is behind the certificate's start: not usable, and said so.
TEST_F(ProfileCardTest, CertificateThatHasNotBegunIsNotValid) {
    signIn();
    const auto profile = requestDeviceProfile();
    // The start is read from the certificate itself, not from the profile's creation time. The two
    // need not be equal: the certificate may begin earlier, but not later.
    const auto start = certificateNotBefore(profile);
    ASSERT_TRUE(start);
    EXPECT_LE(*start, profile.creationTime);
    // Two days before the start stands for the wrong clock. The time is passed in as an argument,
    // here and to the status report, so the computer's real clock is not touched.
    const QDateTime behind = start->addDays(-2);
    // The function returns the start only while it lies ahead of the given time. With the clock
    // two days behind it is returned, and with the present time the result is empty, which is the
    // normal case.
    EXPECT_EQ(startInTheFuture(profile, behind), start);
    EXPECT_FALSE(startInTheFuture(profile, QDateTime::currentDateTimeUtc()));

    auto card = makeCard(ProfileStatus::Valid, profile);
    card->setInstallation(ProfileCard::Installation::SetUp, startInTheFuture(profile, behind));
    EXPECT_TRUE(card->clockBehind());
    EXPECT_TRUE(card->clockMessage().startsWith(QStringLiteral("This computer's date and time are wrong")))
        << card->clockMessage().toStdString();
    // The message has to give the certificate's start in the same format as the card's other
    // dates, so the user can compare it with the clock.
    EXPECT_TRUE(card->clockMessage().contains(formatProfileDate(*start, QStringLiteral("en"))));

    const EduroamIdentities identities;
    // The command line's report is checked beside the card, since both have to come to the same
    // verdict. The state is the general "unusable", while the name tells the particular reason.
    const StatusReport report(Api::instance(), identities, QTimeZone::utc());
    const auto facts = runTask(report.collect(behind));
    ASSERT_TRUE(facts.profile);
    EXPECT_TRUE(facts.profile->notYetValid);
    EXPECT_EQ(statusStateOf(facts), StatusState::unusable);
    EXPECT_EQ(statusStateName(facts), QStringLiteral("notYetValid"));
    EXPECT_FALSE(runTask(report.collect(QDateTime::currentDateTimeUtc())).profile->notYetValid);
}

TEST_F(ProfileCardTest, ReinstallShowsItsNoticeBeforeAnythingIsRemoved) {
    signIn();
    const auto profile = requestDeviceProfile();
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    // The later comparison needs the connection itself, not just its count: before and after the
    // reinstallation there is exactly one.
    const auto before = eduroamConnections();
    ASSERT_EQ(before.size(), 1);
    auto card = makeCard(ProfileStatus::Valid, profile);

    auto flow = card->reinstall();
    ASSERT_TRUE(dialogShown(QStringLiteral("Information"), restartNotice));
    EXPECT_EQ(dialogs().top()->buttons(), QStringList{QStringLiteral("Ok")});
    EXPECT_TRUE(card->isBusy());
    // The condition is never true, so this simply lets the event loop run for 300 ms. A flow that
    // began to remove things without waiting for the answer would get the time to do so and be
    // caught by the next two checks.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(eduroamConnections(), before) << "nothing is removed while the notice is open";
    EXPECT_TRUE(logs.recordsAfterSettling(QStringLiteral("Reinstalling local profile")).empty());
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));

    EXPECT_FALSE(card->isBusy());
    const auto after = eduroamConnections();
    ASSERT_EQ(after.size(), 1);
    EXPECT_NE(after, before) << "the connection was made anew";
    // One reload for the successful reinstallation. The failed attempt further down is not
    // included in this count.
    EXPECT_EQ(refreshes, 1) << "the page reloads";
    ASSERT_TRUE(dialogShown(information, installedNotice));
    answer(QStringLiteral("Ok"));
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    EXPECT_EQ(logs.records(QStringLiteral("Reinstalling local profile"), LogLevel::INFO).size(), 1u);

    // Without a stored profile: logged, and shown as the unknown error after the notice.
    runTask(SecretStore::remove(SecretStoreKeys::userProfile));
    // The card still holds the profile it was made with, but reinstall() works from the keyring's
    // record. With that gone it has nothing to install.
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
    // The missing record is noticed before the old connection is removed, so a failed
    // reinstallation leaves the working connection in place.
    EXPECT_EQ(eduroamConnections(), after);
}

TEST_F(ProfileCardTest, RevokeRemovesTheStoredProfileTheCertAndTheConnection) {
    signIn();
    const auto profile = requestDeviceProfile();
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    // Saved for the replay at the end, since the files in NetworkManager go with the revocation.
    // The check has to accept them now, so that the later refusal can be put down to the
    // revocation.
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
    // The card is busy as soon as revoke() is called, while the question is still open.
    EXPECT_TRUE(card->isBusy());
    ASSERT_TRUE(dialogShown(pleaseConfirm, loseConnection));
    answer(QStringLiteral("Cancel"));
    runTask(std::move(cancelled));
    EXPECT_FALSE(card->isBusy());
    // The same pointer means the page has not built a new card. That is how a page without a
    // counter shows that no reload took place.
    EXPECT_EQ(home->card(), card) << "no reload";
    EXPECT_TRUE(apiRequests("DELETE").empty());

    auto flow = card->revoke();
    ASSERT_TRUE(dialogShown(pleaseConfirm, loseConnection));
    answer(QStringLiteral("Confirm"));
    runTask(std::move(flow));
    // The finished revocation makes the page reload, so the pointer used so far is given up and
    // the card is asked for anew.
    ASSERT_TRUE(waitForLoad(home));
    ASSERT_NE(home->card(), nullptr);
    EXPECT_EQ(home->card()->profileStatus(), ProfileStatus::None);
    EXPECT_FALSE(stored(SecretStoreKeys::userProfile));
    EXPECT_FALSE(stored(SecretStoreKeys::cert));
    // The service does not forget a revoked profile, it marks it. The entry can therefore still be
    // looked up by its serial.
    EXPECT_TRUE(serviceProfile(profile.serial)->revoked);
    // Waits instead of checking once, because the connection may disappear a little later than the
    // flow and the reload end.
    EXPECT_TRUE(waitUntil([] { return eduroamConnections().isEmpty(); })) << "the eduroam connection goes";
    const auto absent = eduroamAbsent();
    EXPECT_TRUE(absent.accepted()) << absent;
    const auto replay = eapTlsReplay(dev.service(), files.path());
    EXPECT_TRUE(replay.rejected()) << "the revoked certificate is refused: " << replay;
    // Exactly one record although revoke() was called twice: the cancelled attempt must not be
    // logged as a revocation.
    EXPECT_EQ(logs.records(QStringLiteral("Revoking profile ") + profile.serial, LogLevel::INFO).size(), 1u);
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
}

TEST_F(ProfileCardTest, FailedRevocationShowsTheErrorKeepsEverythingAndReloads) {
    signIn();
    const auto profile = requestDeviceProfile();
    ASSERT_TRUE(runTask(VelumiWifi::install(profile)));
    // The failure is set up for the DELETE alone, so the preparation and the reading of profiles
    // are not affected.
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
    // Revoking at the service comes before anything local is removed. When it fails, the record
    // and the connection are therefore still complete and the user stays connected.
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
    // An invalid card shows no creation date, but it does show when the profile would have run
    // out.
    EXPECT_EQ(card->createdOn(), QStringLiteral("n/a"));
    EXPECT_EQ(card->validUntil(), formatProfileDate(profile.expirationTime, QStringLiteral("en")));
    dev->clearRequests();

    // The three actions behave alike here, so they are called through member pointers.
    // requestNew() is missing from the list on purpose of its behaviour: it works on an invalid
    // profile and has its own tests.
    for (auto flow : {&ProfileCard::rename, &ProfileCard::reinstall, &ProfileCard::revoke}) {
        auto running = (card.get()->*flow)();
        ASSERT_TRUE(dialogShown(somethingWentWrong, noLongerValid));
        // Unlike an error in the middle of a flow, this refusal does not make the card busy even
        // while its dialog is open, because no work was begun.
        EXPECT_FALSE(card->isBusy());
        answer(QStringLiteral("Ok"));
        runTask(std::move(running));
    }
    EXPECT_EQ(card->editStatus(), CardEditStatus::Def) << "the name box stays disabled";
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(refreshes, 0);
    // The refusal comes from the card's own state. Not a single request may be needed to find out
    // that the profile is invalid.
    EXPECT_TRUE(dev->requests().empty());
}

TEST_F(ProfileCardTest, RenameRules) {
    signIn();
    const auto profile = requestDeviceProfile(QStringLiteral("Old name"));
    auto card = makeCard(ProfileStatus::Valid, profile);
    EXPECT_EQ(card->nameText(), QStringLiteral("Old name"));
    // 21 digits go in and the first 20 remain. The name is cut at the end, not refused.
    card->setNameText(QStringLiteral("123456789012345678901"));
    EXPECT_EQ(card->nameText(), QStringLiteral("12345678901234567890")) << "at most 20 characters";

    // def -> editing -> loading (at least the one-second wait) -> def; the service and the keyring hold
    // the new name.
    runTask(card->rename());
    EXPECT_EQ(card->editStatus(), CardEditStatus::Editing);
    card->setNameText(QStringLiteral("Work laptop"));
    // Started before the call, so the measured time includes the whole flow and cannot come out
    // too short.
    QElapsedTimer timer;
    timer.start();
    auto renaming = card->rename();
    // Visible right after the call, since the flow runs to its first wait before it returns
    // control.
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

    // An empty name is refused with a message; the box stays open and nothing is sent.
    dev->clearRequests();
    runTask(card->rename());
    // Two blanks count as empty, so the name is judged without its surrounding spaces.
    card->setNameText(QStringLiteral("  "));
    auto empty = card->rename();
    ASSERT_TRUE(dialogShown(somethingWentWrong, emptyNameRefused));
    answer(QStringLiteral("Ok"));
    runTask(std::move(empty));
    EXPECT_EQ(card->editStatus(), CardEditStatus::Editing);
    EXPECT_TRUE(apiRequests("PUT").empty());
    EXPECT_EQ(serviceProfile(profile.serial)->name, "Work laptop");
    // The box is still open after the refusal, so the next rename() confirms instead of opening
    // it. The text equals the stored name, and the box closes without a request.
    card->setNameText(QStringLiteral("Work laptop"));
    runTask(card->rename());
    EXPECT_EQ(card->editStatus(), CardEditStatus::Def);
    EXPECT_TRUE(apiRequests("PUT").empty()) << "confirming the unchanged name sends nothing";

    // A refused rename: the dialog, then def; the box keeps the typed text.
    dev->forceNext({.path = "/api/profile/*", .method = "PUT", .status = 500});
    runTask(card->rename());
    card->setNameText(QStringLiteral("Refused"));
    auto refused = card->rename();
    ASSERT_TRUE(dialogShown(somethingWentWrong, renameFailed));
    // The box stays in Loading until the error dialog is answered, so the name cannot be edited or
    // sent again behind it.
    EXPECT_EQ(card->editStatus(), CardEditStatus::Loading);
    answer(QStringLiteral("Ok"));
    runTask(std::move(refused));
    EXPECT_EQ(card->editStatus(), CardEditStatus::Def);
    // The box and the service disagree on purpose after a refusal: the typed text remains for
    // another attempt, while the service keeps "Work laptop".
    EXPECT_EQ(card->nameText(), QStringLiteral("Refused"));
    EXPECT_EQ(serviceProfile(profile.serial)->name, "Work laptop");
    EXPECT_EQ(logs.records(QStringLiteral("Failed to update profile name"), LogLevel::ERROR).size(), 1u);
    EXPECT_EQ(refreshes, 0) << "a rename does not reload the page";
}

// A name given on another device, longer than the box takes: shown whole and never cut by a confirm.
TEST_F(ProfileCardTest, LongerNameFromAnotherDeviceSurvivesAConfirm) {
    signIn();
    const QString longName = QStringLiteral("Arbeitsrechner im Büro Nord 42"); // 30 characters
    const QString longer = longName + QStringLiteral("!");
    // Makes sure of the lengths the rest relies on: 30 characters and the exclamation mark give
    // 31, well over the usual 20.
    ASSERT_EQ(longer.size(), 31);
    const auto profile = requestDeviceProfile(longer);
    auto card = makeCard(ProfileStatus::Valid, profile);
    auto tile =
        std::make_unique<ProfileTile>(*app.app, app->actions().deviceProfiles, issueProfile(longer), [] {});
    dev->clearRequests();
    // Card and tile share the name handling through this base, so both are put through the same
    // checks. The casts are needed to give the two pointers one type in the list.
    for (NamedProfileState* state :
         {static_cast<NamedProfileState*>(card.get()), static_cast<NamedProfileState*>(tile.get())}) {
        EXPECT_EQ(state->nameText(), longer) << "shown whole";
        // The box grows to the length of the name it was given. Adding an "x" makes 32 characters,
        // which are cut back to these 31, so the original name comes out unharmed.
        EXPECT_EQ(state->nameCapacity(), 31);
        state->setNameText(longer + QStringLiteral("x"));
        EXPECT_EQ(state->nameText(), longer) << "no longer than it was";
    }
    // Opens the box and confirms it without a change. Had the name been cut to 20 characters on
    // the way, it would differ from the stored one and be sent.
    runTask(card->rename());
    runTask(card->rename());
    runTask(tile->rename());
    runTask(tile->rename());
    EXPECT_TRUE(apiRequests("PUT").empty()) << "an unchanged name is not sent";
    EXPECT_EQ(card->nameText(), longer);
    EXPECT_EQ(serviceProfile(profile.serial)->name, longer.toStdString());

    // Shortening it is a change like any other.
    runTask(card->rename());
    card->setNameText(longName);
    runTask(card->rename());
    EXPECT_EQ(serviceProfile(profile.serial)->name, longName.toStdString());
    // The capacity follows the name down from 31 to 30 once the rename has gone through, so the
    // removed character cannot be added again.
    EXPECT_EQ(card->nameCapacity(), 30);
}

TEST_F(ProfileCardTest, FlowOfADiscardedCardEndsWithoutDialog) {
    signIn();
    const auto profile = requestDeviceProfile();
    // The rename is made to fail because a failure is the case that would open a dialog, which a
    // discarded card no longer may.
    dev->forceNext({.path = "/api/profile/*", .method = "PUT", .status = 500});
    auto card = makeCard(ProfileStatus::Valid, profile);
    runTask(card->rename());
    card->setNameText(QStringLiteral("Changed"));
    auto renaming = card->rename();
    // The card is destroyed while its flow is still waiting. From this point the flow must not
    // touch the card's members, and runTask() shows that it nevertheless comes to its end.
    card->hide();
    card.reset();
    runTask(std::move(renaming));
    EXPECT_TRUE(dialogs().openDialogs().isEmpty());
    // The failure is still logged without a card to show it, so it does not vanish silently.
    EXPECT_EQ(logs.records(QStringLiteral("Failed to update profile name"), LogLevel::ERROR).size(), 1u);
}
