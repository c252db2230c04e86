// The faults table of the user's actions: each flow of the profile card, the tiles, the login screen,
// the settings page and the loads of the home and account pages against each fault that can reach it,
// from the real parts where they can be made to fail: the local provisioning service (forced answers),
// the private keyring (locked), an ended session (expired tokens), the NetworkManager mock (refusing,
// or no NetworkManager at all in the program's second run), and the download folder that the real
// xdg-user-dir names (missing, or no tool to name it).
//
// For every row: the one dialog (or the login screen's message, or the page's notice) the user sees,
// the busy state gone, one ERROR record with a stack trace and no other, the reload where the flow
// reloads, and nothing lost: the stored device profile stays unless the service revoked it, the
// session's tokens stay, NetworkManager's connections stay.

#include "BrowserSignInWindow.h"
#include "ProfileScreensFixture.h"
#include "TestKeyring.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/actions/AppActions.h"
#include "velumi_connect_desktop/actions/FixedWait.h"
#include "velumi_connect_desktop/actions/KeyringFailure.h"
#include "velumi_connect_desktop/subpages/AccountPage.h"
#include "velumi_connect_desktop/subpages/HomePage.h"
#include "velumi_connect_desktop/subpages/SettingsPage.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"

#include <QDBusInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace test;

namespace {

const QString somethingWentWrong = QStringLiteral("Something went wrong");
const QString tooOldMessage =
    QStringLiteral("NetworkManager on this computer is too old to check the name of "
                   "the eduroam server. Please update your system and try again.");
const QString unknownMessage =
    QStringLiteral("An unknown error occurred. Check your device for installed eduroam "
                   "configurations. Check your internet connection.");
const QString noConnectionMessage =
    QStringLiteral("Connection to the server failed. Please check your internet connection.");
const QString serverRefusedMessage =
    QStringLiteral("The server couldn't complete the request please try again later");
const QString renameFailedMessage = QStringLiteral(
    "We couldn't rename the profle. Please check if you left the profile name empty or try again later");
const QString proxyNotSavedMessage = QStringLiteral("The proxy settings could not be saved in the keyring.");
const QString resetKeyringMessage = QStringLiteral("The app data could not be deleted from the keyring.");
const QString resetWifiMessage =
    QStringLiteral("The app data was deleted, but the eduroam connection could not be "
                   "removed. Please remove it in the network settings.");
// What "Request new" adds when it changed nothing, when it could not install the new profile, and when
// it could not revoke the previous one.
const QString nothingChanged =
    QStringLiteral(" Nothing was changed: this computer keeps its profile and its eduroam connection.");
const QString notInstalled =
    QStringLiteral(" The new profile is stored, but eduroam could not be set up with it; the previous "
                   "profile was not revoked. Press \"Reinstall\" to try again.");
const QString previousKept = QStringLiteral(
    "The new profile is installed and eduroam works with it, but the previous profile could not be "
    "revoked. It is listed under \"Other velumi profiles\", where you can revoke it.");
const QString authenticationError = QStringLiteral("Authentication error");
const QString tokenRequestError = QStringLiteral("Exception: Error during token request: ");
const QString unexpectedAnswer = QStringLiteral("The sign-in could not be completed because the sign-in "
                                                "service answered unexpectedly. Please try again.");
const QString htmlBody = QStringLiteral("<html><body><h1>Access denied by the firewall</h1></body></html>");
// The token endpoint's refusals, in the form of OAuth errors.
const QString serverErrorBody = QStringLiteral(R"({"error":"server_error"})");
const QString noSessionBody = QStringLiteral(R"({"error":"invalid_grant","error_description":"no session"})");
// %1: the download folder.
const QString exportNotWrittenMessage = QStringLiteral("The log file could not be written to the folder %1.");
const QString noDownloadFolderMessage =
    QStringLiteral("The log file could not be exported because no download folder was found.");

enum class Flow {
    firstInstall,
    requestNew,
    requestNewCheck,       // "Request new" reading the account's status before anything else
    requestNewFinalRevoke, // "Request new" revoking the previous profile once the new one is installed
    reinstall,
    cardRevoke,
    cardRename,
    tileRename,
    tileRevoke,
    restoreAtStart,
    signIn,
    settingsSave,
    reset,
    logExport,
    homeLoad,
    accountLoad,
};

enum class Fault {
    status500,
    noSession401,
    html403,
    garbage,
    empty204,
    dropped,
    keyringLocked,
    sessionExpired, // access and refresh token expired, no device profile for the certificate sign-in
    networkManagerRefusing,
    networkManagerAbsent,
    networkManagerTooOld,    // it reports 1.22, which has no domain-match: the installer refuses
    downloadFolderMissing,   // the folder that xdg-user-dir names is not there: the file cannot be written
    noDownloadDirectoryTool, // xdg-user-dir is not installed
};

struct Row {
    std::string name;
    Flow flow;
    Fault fault;
    // What the user sees: the dialog's title and text (no title: the login screen's message, or none).
    QString title;
    QString text;
    // The one ERROR record (none when empty: the login screen's prompt to sign in is the outcome).
    QString errorLog;
    // The technical text of the failure, when the record must carry it (the screen never shows it).
    std::optional<QString> loggedException = std::nullopt;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The request of the flow that a service fault hits.
ForcedAnswer forcedFor(Flow flow, Fault fault) {
    ForcedAnswer answer{.path = "/api/profile/*"};
    switch (flow) {
    case Flow::signIn:
    case Flow::restoreAtStart:
        // The code exchange, or the renewal of an expired session.
        answer.path = "/oauth/token";
        answer.method = "POST";
        break;
    case Flow::firstInstall:
    case Flow::requestNew:
        answer.method = "POST";
        break;
    case Flow::requestNewCheck:
        answer.path = "/api/user/status";
        answer.method = "GET";
        break;
    case Flow::cardRevoke:
    case Flow::tileRevoke:
    case Flow::requestNewFinalRevoke:
        answer.method = "DELETE";
        break;
    case Flow::homeLoad:
        // The list of the user's profiles.
        answer.path = "/api/profile";
        answer.method = "GET";
        break;
    case Flow::accountLoad:
        // The first of the account page's three requests.
        answer.path = "/api/realm";
        answer.method = "GET";
        break;
    default:
        answer.method = "PUT";
        break;
    }
    const bool tokenRequest = flow == Flow::signIn || flow == Flow::restoreAtStart;
    switch (fault) {
    case Fault::status500:
        answer.status = 500;
        if (tokenRequest) {
            answer.body = serverErrorBody.toStdString();
        }
        break;
    case Fault::noSession401:
        answer.status = 401;
        if (tokenRequest) {
            answer.body = noSessionBody.toStdString();
        }
        break;
    case Fault::html403:
        answer.status = 403;
        answer.body = htmlBody.toStdString();
        break;
    case Fault::garbage:
        answer.kind = ForcedAnswer::Kind::garbage;
        break;
    case Fault::empty204:
        answer.kind = ForcedAnswer::Kind::empty;
        break;
    case Fault::dropped:
        answer.kind = ForcedAnswer::Kind::drop;
        answer.times = 5;
        break;
    default:
        break;
    }
    return answer;
}

bool isServiceFault(Fault fault) {
    return fault != Fault::keyringLocked && fault != Fault::sessionExpired &&
           fault != Fault::networkManagerRefusing && fault != Fault::networkManagerAbsent &&
           fault != Fault::networkManagerTooOld && fault != Fault::downloadFolderMissing &&
           fault != Fault::noDownloadDirectoryTool;
}

QCoro::Task<> withoutResult(QCoro::Task<std::optional<QString>> task) {
    co_await std::move(task);
}

QCoro::Task<> withoutResult(QCoro::Task<bool> task) {
    co_await std::move(task);
}

const QString nmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString settingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString settingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString connectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString refusal = QStringLiteral("raise dbus.exceptions.DBusException('Not allowed', "
                                       "name='org.freedesktop.NetworkManager.Settings.PermissionDenied')");

// Replaces a D-Bus method of the NetworkManager mock's object with the given code.
void replaceMockMethod(const QString& path, const QString& interface, const QString& method,
                       const QString& in, const QString& out, const QString& code) {
    QDBusInterface mock(nmService, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                        QDBusConnection::systemBus());
    const QDBusMessage reply = mock.call(QStringLiteral("AddMethod"), interface, method, in, out, code);
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

// The version the NetworkManager mock reports.
void reportVersion(const QString& version) {
    QDBusInterface properties(nmService, QStringLiteral("/org/freedesktop/NetworkManager"),
                              QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection::systemBus());
    const QDBusMessage reply = properties.call(QStringLiteral("Set"), nmService, QStringLiteral("Version"),
                                               QVariant::fromValue(QDBusVariant(version)));
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

// The add methods of the mock's Settings object, refusing or as the mock defines them.
void refuseAdding(bool refuse) {
    const struct {
        const char* name;
        const char* in;
        const char* out;
        const char* code;
    } methods[] = {
        {"AddConnection", "a{sa{sv}}", "o", "ret = self.add_connection(self, args[0], 1)"},
        {"AddConnectionUnsaved", "a{sa{sv}}", "o", "ret = self.add_connection(self, args[0], 0)"},
        {"AddConnection2", "a{sa{sv}}ua{sv}", "oa{sv}",
         "ret = (self.add_connection(self, args[0], args[1]), dbus.Dictionary({}, signature=\"sv\"))"},
    };
    for (const auto& method : methods) {
        replaceMockMethod(settingsPath, settingsInterface, QString::fromLatin1(method.name),
                          QString::fromLatin1(method.in), QString::fromLatin1(method.out),
                          refuse ? refusal : QString::fromLatin1(method.code));
    }
}

QList<QDBusObjectPath> connectionPaths() {
    QDBusInterface settings(nmService, settingsPath, settingsInterface, QDBusConnection::systemBus());
    const QDBusReply<QList<QDBusObjectPath>> paths = settings.call(QStringLiteral("ListConnections"));
    return paths.isValid() ? paths.value() : QList<QDBusObjectPath>();
}

void refuseDeleting(bool refuse) {
    for (const auto& path : connectionPaths()) {
        replaceMockMethod(path.path(), connectionInterface, QStringLiteral("Delete"), QString(), QString(),
                          refuse ? refusal : QStringLiteral("self.ConnectionDelete(self)"));
    }
}

class ActionFaultsTest : public ProfileScreensTest, public ::testing::WithParamInterface<Row> {
protected:
    static void SetUpTestSuite() {
        NetworkManagerModule::registerOnChannel();
        // The rows assert outcomes, not the screens' fixed one-second wait (the home page's and the
        // profile card's tests do).
        setFixedWaitForTesting(std::chrono::milliseconds(10));
    }

    void SetUp() override {
        ProfileScreensTest::SetUp();
        if (withNetworkManager()) {
            removeAllConnections();
        }
    }

    void TearDown() override {
        if (m_locked) {
            unlockKeyring();
        }
        if (m_path) {
            qputenv("PATH", *m_path);
        }
        if (withNetworkManager()) {
            refuseAdding(false);
            refuseDeleting(false);
        }
        if (GetParam().fault == Fault::networkManagerTooOld) {
            reportVersion(QStringLiteral("1.42.4"));
        }
        page.reset();
        card.reset();
        tile.reset();
        ProfileScreensTest::TearDown();
    }

    bool withNetworkManager() const { return GetParam().fault != Fault::networkManagerAbsent; }

    // What the flow needs before it starts: a signed-in client, and this device's profile (stored and
    // installed) or another device's profile.
    void prepare(Flow flow) {
        if (flow == Flow::restoreAtStart || flow == Flow::signIn) {
            return;
        }
        signIn();
        switch (flow) {
        case Flow::requestNew:
        case Flow::requestNewCheck:
        case Flow::requestNewFinalRevoke:
        case Flow::reinstall:
        case Flow::cardRevoke:
        case Flow::cardRename:
            device = requestDeviceProfile();
            if (withNetworkManager()) {
                ASSERT_TRUE(runTask(VelumiWifi::install(*device)));
            }
            card = std::make_unique<ProfileCard>(*app.app, app->actions().deviceProfiles,
                                                 ProfileStatus::Valid, device, [this] { ++refreshes; });
            break;
        case Flow::firstInstall:
            card = std::make_unique<ProfileCard>(*app.app, app->actions().deviceProfiles, ProfileStatus::None,
                                                 std::nullopt, [this] { ++refreshes; });
            break;
        case Flow::tileRename:
        case Flow::tileRevoke:
            tile =
                std::make_unique<ProfileTile>(*app.app, app->actions().deviceProfiles,
                                              issueProfile(QStringLiteral("Phone")), [this] { ++refreshes; });
            break;
        case Flow::settingsSave:
        case Flow::reset:
        case Flow::logExport:
            if (withNetworkManager() && flow != Flow::logExport) {
                ASSERT_TRUE(runTask(VelumiWifi::install(requestDeviceProfile())));
            }
            page = std::make_unique<SettingsPage>(*app.app, app->actions().proxySettings,
                                                  app->actions().reset, app->actions().logExport);
            page->start();
            runTask(page->loadFlow());
            if (flow == Flow::settingsSave) {
                page->switchProxy(true);
                page->setAddress(QStringLiteral("127.0.0.1"));
                page->setPort(QStringLiteral("3128"));
            }
            break;
        default:
            break;
        }
    }

    void inject(const Row& row) {
        if (isServiceFault(row.fault)) {
            dev->forceNext(forcedFor(row.flow, row.fault));
        } else if (row.fault == Fault::keyringLocked) {
            test::lockKeyring();
            m_locked = true;
        } else if (row.fault == Fault::networkManagerRefusing) {
            refuseAdding(true);
            refuseDeleting(true);
        } else if (row.fault == Fault::networkManagerTooOld) {
            reportVersion(QStringLiteral("1.22.0"));
        } else if (row.fault == Fault::downloadFolderMissing) {
            ASSERT_TRUE(m_downloads.isValid());
            QFile dirs(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("user-dirs.dirs"));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
            dirs.write("XDG_DOWNLOAD_DIR=\"" + missingDownloadFolder().toUtf8() + "\"\n");
        } else if (row.fault == Fault::noDownloadDirectoryTool) {
            ASSERT_TRUE(m_emptyBin.isValid());
            m_path = qgetenv("PATH");
            qputenv("PATH", m_emptyBin.path().toUtf8());
        }
    }

    QString missingDownloadFolder() const { return m_downloads.filePath(QStringLiteral("missing")); }

    // Runs the flow, answering its questions, and returns once it is waiting on its outcome's dialog.
    QCoro::Task<> start(const Row& row) {
        switch (row.flow) {
        case Flow::firstInstall: {
            auto flow = card->installNewProfile();
            confirm();
            return flow;
        }
        case Flow::requestNew:
        case Flow::requestNewFinalRevoke: {
            auto flow = card->requestNew();
            confirm(QStringLiteral("Request new"));
            return flow;
        }
        case Flow::requestNewCheck:
            return card->requestNew();
        case Flow::reinstall: {
            auto flow = card->reinstall();
            EXPECT_TRUE(
                dialogShown(QStringLiteral("Information"),
                            QStringLiteral("You might need to restart your PC for the changes to take "
                                           "effect.")));
            answer(QStringLiteral("Ok"));
            return flow;
        }
        case Flow::cardRevoke: {
            auto flow = card->revoke();
            confirm();
            return flow;
        }
        case Flow::cardRename:
            runTask(card->rename());
            card->setNameText(QStringLiteral("Renamed"));
            return card->rename();
        case Flow::tileRename:
            runTask(tile->rename());
            tile->setNameText(QStringLiteral("Renamed"));
            return tile->rename();
        case Flow::tileRevoke: {
            auto flow = tile->revoke();
            confirm();
            return flow;
        }
        case Flow::settingsSave:
            return withoutResult(page->saveFlow());
        case Flow::reset: {
            auto flow = page->resetFlow();
            confirm();
            return flow;
        }
        case Flow::logExport:
            return withoutResult(page->exportLogsFlow());
        default:
            break;
        }
        throw std::logic_error("The flow " + row.name + " shows no dialog");
    }

    void confirm(const QString& button = QStringLiteral("Confirm")) {
        ASSERT_NE(waitForDialog(dialogs()), nullptr);
        answer(button);
    }

    // The login screen after a restore (or a sign-in) that failed on the keyring.
    LandingPage* openLoginScreen(const Row& row) {
        createApp();
        if (row.flow == Flow::signIn) {
            browser.setBehaviour(BrowserSignInWindow::Behaviour::signIn);
        }
        app->start();
        app->useSignInWindow(&browser);
        auto* landing = qobject_cast<LandingPage*>(app->currentScreen());
        EXPECT_NE(landing, nullptr);
        if (landing) {
            EXPECT_TRUE(waitUntil([&] { return !landing->isRedirecting(); }, std::chrono::seconds(20)));
        }
        return landing;
    }

    // The row's one ERROR record with its stack trace, and no other; none when the row names none.
    static void checkErrorRecord(const LogWatch& watch, const Row& row) {
        const auto errors = watch.atLeast(LogLevel::ERROR);
        if (row.errorLog.isEmpty()) {
            EXPECT_TRUE(errors.empty()) << errors.front().text.value_or(QString()).toStdString();
            return;
        }
        ASSERT_EQ(errors.size(), 1u) << "one ERROR record, and no failure dropped or logged twice";
        EXPECT_EQ(errors.front().text, row.errorLog);
        if (row.loggedException) {
            EXPECT_EQ(errors.front().exception, row.loggedException);
            EXPECT_FALSE(row.text.contains(*row.loggedException)) << "the technical text is not shown";
        }
        EXPECT_FALSE(errors.front().stacktrace.value_or(QString()).isEmpty());
    }

    // Opens the keyring again, for the checks of what it holds.
    void unlockAfterRow() {
        if (m_locked) {
            unlockKeyring();
            m_locked = false;
        }
    }

    // The login screen after a restore or a sign-in that failed: the dialog (sign-in) or the message on
    // the screen, Login available, and no token stored half-way.
    void checkLoginScreen(const Row& row) {
        std::optional<QString> refreshToken;
        if (row.flow == Flow::restoreAtStart && row.fault == Fault::keyringLocked) {
            // The session's tokens are stored, behind the lock.
            refreshToken = stored(SecretStoreKeys::refreshToken);
            test::lockKeyring();
            m_locked = true;
        } else {
            runTask(SecretStore::removeAll());
            if (row.flow == Flow::restoreAtStart) {
                // An expired session that the restore renews with the refresh token.
                const auto tokens = dev->mintTokens({.access = std::chrono::seconds(-60)});
                storeTokens(tokens);
                refreshToken = QString::fromStdString(tokens.refreshToken);
                dev->forceNext(forcedFor(row.flow, row.fault));
            }
        }
        const LogWatch watch;
        auto* landing = openLoginScreen(row);
        ASSERT_NE(landing, nullptr);
        if (row.flow == Flow::signIn) {
            EXPECT_EQ(landing->failureMessage(), QString()) << "the restore found nothing and said nothing";
            if (row.fault == Fault::keyringLocked) {
                // Locked after the restore found nothing: the sign-in's storing of the tokens fails.
                test::lockKeyring();
                m_locked = true;
            } else {
                dev->forceNext(forcedFor(row.flow, row.fault));
            }
            auto login = landing->loginFlow();
            if (!row.title.isEmpty()) {
                ASSERT_TRUE(dialogShown(row.title, row.text));
                answer(QStringLiteral("Ok"));
            }
            runTask(std::move(login));
        }
        EXPECT_EQ(landing->failureMessage(), row.title.isEmpty() ? row.text : QString());
        EXPECT_FALSE(landing->isRedirecting()) << "Login stays available";
        EXPECT_EQ(app->currentScreen(), landing) << "no other screen";
        EXPECT_TRUE(dialogs().openDialogs().isEmpty()) << "exactly one outcome";
        checkErrorRecord(watch, row);
        unlockAfterRow();
        EXPECT_EQ(stored(SecretStoreKeys::refreshToken), refreshToken)
            << "the stored session stays as it was; a failed sign-in stores nothing";
        EXPECT_EQ(stored(SecretStoreKeys::accessToken).has_value(), refreshToken.has_value());
    }

    // A load of the home page or the account page that meets the row's fault: the page's notice is the
    // one outcome (for the account page, the name of its Notice), and the session and the stored device
    // profile stay as they were.
    void checkPageNotice(const Row& row) {
        if (row.fault == Fault::sessionExpired) {
            storeTokens(
                dev->mintTokens({.access = std::chrono::seconds(-60), .refresh = std::chrono::seconds(-60)}));
            ASSERT_FALSE(initApi());
            createApp();
        } else {
            signIn();
            if (row.flow == Flow::homeLoad) {
                // So that the load reads, and would refresh, a stored device profile.
                device = requestDeviceProfile();
            }
        }
        const auto refreshToken = stored(SecretStoreKeys::refreshToken);
        const LogWatch watch;
        inject(row);
        ASSERT_FALSE(HasFatalFailure());

        QString title;
        QString text;
        if (row.flow == Flow::homeLoad) {
            HomePage home(*app.app, app->actions().home, app->actions().deviceProfiles,
                          app->actions().connectionCheck);
            home.start();
            ASSERT_TRUE(waitForLoad(&home));
            EXPECT_EQ(home.content(), HomePage::Content::Failed);
            EXPECT_EQ(home.card(), nullptr);
            title = home.property("infoTitle").toString();
            text = home.property("infoText").toString();
        } else {
            AccountPage account(*app.app, app->actions().account);
            account.start();
            ASSERT_TRUE(waitUntil([&] { return account.body() != AccountPage::Body::Loading; },
                                  std::chrono::seconds(20)));
            EXPECT_EQ(account.body(), AccountPage::Body::Notice);
            text = QString::fromLatin1(
                QMetaEnum::fromType<AccountPage::Notice>().valueToKey(static_cast<int>(account.notice())));
        }
        EXPECT_EQ(title, row.title);
        EXPECT_EQ(text, row.text);
        EXPECT_TRUE(dialogs().openDialogs().isEmpty()) << "the page's notice is the one outcome";
        checkErrorRecord(watch, row);
        unlockAfterRow();
        EXPECT_EQ(stored(SecretStoreKeys::refreshToken), refreshToken) << "the session stays as it was";
        EXPECT_EQ(stored(SecretStoreKeys::userProfile).has_value(), device.has_value())
            << "the stored device profile stays";
    }

    bool busy() const {
        if (card) {
            return card->isBusy() || card->editStatus() != CardEditStatus::Def;
        }
        if (tile) {
            return tile->revokeStatus() != CardRevokeStatus::Def || tile->editStatus() != CardEditStatus::Def;
        }
        return false;
    }

    bool reloads(Flow flow) const {
        return flow == Flow::firstInstall || flow == Flow::requestNew || flow == Flow::requestNewCheck ||
               flow == Flow::requestNewFinalRevoke || flow == Flow::reinstall || flow == Flow::cardRevoke ||
               flow == Flow::tileRevoke;
    }

    // Whether a device profile is stored afterwards: the one there was, unless the service revoked it,
    // or the one the service issued when only the Wi-Fi installation (or the previous profile's
    // revocation) failed. "Request new" never leaves the computer without one.
    static bool profileStoredAfter(const Row& row) {
        const bool installerFault = row.fault == Fault::networkManagerRefusing ||
                                    row.fault == Fault::networkManagerAbsent ||
                                    row.fault == Fault::networkManagerTooOld;
        switch (row.flow) {
        case Flow::firstInstall:
            return installerFault;
        case Flow::requestNew:
        case Flow::requestNewCheck:
        case Flow::requestNewFinalRevoke:
        case Flow::reinstall:
        case Flow::cardRevoke:
        case Flow::cardRename:
        case Flow::settingsSave:
            return true;
        default:
            return false;
        }
    }

    std::optional<PFXProfile> device;
    std::unique_ptr<ProfileCard> card;
    std::unique_ptr<ProfileTile> tile;
    std::unique_ptr<SettingsPage> page;
    BrowserSignInWindow browser;
    int refreshes = 0;
    bool m_locked = false;
    std::optional<QByteArray> m_path; // PATH while a row runs without xdg-user-dir
    QTemporaryDir m_downloads;
    QTemporaryDir m_emptyBin;
};

TEST_P(ActionFaultsTest, EndsInOneVisibleOutcome) {
    const Row& row = GetParam();
    if (row.flow == Flow::restoreAtStart || row.flow == Flow::signIn) {
        checkLoginScreen(row);
        return;
    }
    if (row.flow == Flow::homeLoad || row.flow == Flow::accountLoad) {
        checkPageNotice(row);
        return;
    }

    prepare(row.flow);
    ASSERT_FALSE(HasFatalFailure());
    const auto connectionsBefore = withNetworkManager() ? eduroamConnections() : QStringList();
    const LogWatch watch;
    inject(row);
    ASSERT_FALSE(HasFatalFailure());

    auto flow = start(row);
    const QString text =
        row.fault == Fault::downloadFolderMissing ? row.text.arg(missingDownloadFolder()) : row.text;
    ASSERT_TRUE(dialogShown(row.title, text));
    EXPECT_EQ(refreshes, 0) << "the reload waits for the dialog";
    answer(QStringLiteral("Ok"));
    runTask(std::move(flow));
    EXPECT_TRUE(dialogs().openDialogs().isEmpty()) << "exactly one outcome";
    EXPECT_FALSE(busy()) << "no busy state outlives its action";
    EXPECT_EQ(refreshes, reloads(row.flow) ? 1 : 0);

    checkErrorRecord(watch, row);
    unlockAfterRow();
    if (row.flow != Flow::reset) {
        EXPECT_EQ(stored(SecretStoreKeys::userProfile).has_value(), profileStoredAfter(row))
            << "the stored device profile";
    }
    if (withNetworkManager() && row.flow == Flow::requestNewFinalRevoke) {
        EXPECT_EQ(eduroamConnections().size(), 1) << "the new profile's connection, in place of the old";
    } else if (withNetworkManager()) {
        EXPECT_EQ(eduroamConnections(), connectionsBefore) << "NetworkManager's connections are unchanged";
    }
    if (row.flow == Flow::logExport) {
        EXPECT_FALSE(QFileInfo::exists(missingDownloadFolder())) << "no folder made where there was none";
    }
}

// The requests of the service that a flow makes, against each way the answer can fail.
std::vector<Row> serviceRows() {
    struct FlowTexts {
        Flow flow;
        const char* name;
        QString serviceFailure; // what the user sees when the service fails
        QString apiError;       // logged for a service error
        QString otherError;     // logged for any other error (a body that is no error record)
        QString added{};        // what the message adds after the outcome's text
        bool fixedText = false; // serviceFailure whatever the fault
    };
    const FlowTexts flows[] = {
        {Flow::firstInstall, "FirstInstall", unknownMessage, QStringLiteral("Failed to request new profile"),
         QStringLiteral("Failed to request new profile")},
        {Flow::requestNew, "RequestNew", unknownMessage, QStringLiteral("Failed to rerequest new profile"),
         QStringLiteral("Failed to rerequest new profile"), nothingChanged},
        {Flow::requestNewCheck, "RequestNewCheck", unknownMessage,
         QStringLiteral("Failed to read the account before requesting a new profile"),
         QStringLiteral("Failed to read the account before requesting a new profile"), nothingChanged},
        {Flow::requestNewFinalRevoke, "RequestNewFinalRevoke", previousKept,
         QStringLiteral("Failed to revoke the previous profile"),
         QStringLiteral("Failed to revoke the previous profile"), QString(), true},
        {Flow::cardRevoke, "CardRevoke", serverRefusedMessage, QStringLiteral("Failed to revoke profile"),
         QStringLiteral("Failed to revoke profile")},
        {Flow::tileRevoke, "TileRevoke", serverRefusedMessage,
         QStringLiteral("Velumi API error while revoking profile"),
         QStringLiteral("Error while revoking profile")},
        {Flow::cardRename, "CardRename", renameFailedMessage, QStringLiteral("Failed to update profile name"),
         QStringLiteral("Failed to update profile name")},
        {Flow::tileRename, "TileRename", renameFailedMessage,
         QStringLiteral("Velumi API error while updating profile name"),
         QStringLiteral("Error while updating profile name")},
    };
    const struct {
        Fault fault;
        const char* name;
        bool serviceError; // the client reports it as a service error
    } faults[] = {
        {Fault::status500, "Status500", true}, {Fault::noSession401, "NoSession401", true},
        {Fault::html403, "Html403", false},    {Fault::garbage, "Garbage", false},
        {Fault::empty204, "Empty204", true},   {Fault::dropped, "Dropped", true},
    };
    std::vector<Row> rows;
    for (const auto& flow : flows) {
        for (const auto& fault : faults) {
            const bool mutating = flow.flow != Flow::firstInstall && flow.flow != Flow::requestNew &&
                                  flow.flow != Flow::requestNewCheck;
            if (fault.fault == Fault::garbage && mutating) {
                continue; // a 200 answer to a rename or a revocation is its success, whatever the body
            }
            QString text = flow.serviceFailure;
            if (fault.fault == Fault::dropped && flow.serviceFailure != renameFailedMessage &&
                !flow.fixedText) {
                text = noConnectionMessage;
            }
            // The status request fails any answer but 200 as unknownFailure, so as a service error.
            const bool serviceError = fault.serviceError || flow.flow == Flow::requestNewCheck;
            rows.push_back({std::string(flow.name) + fault.name, flow.flow, fault.fault, somethingWentWrong,
                            text + flow.added, serviceError ? flow.apiError : flow.otherError});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Service, ActionFaultsTest, ::testing::ValuesIn(serviceRows()),
                         [](const auto& info) { return info.param.name; });

// The token request of the login screen: the code exchange after the web sign-in, and the renewal of an
// expired session at start (whose refusal only means that the user signs in again).
std::vector<Row> tokenRequestRows() {
    const QString duringLogin = QStringLiteral("Error during login");
    const QString restoreFailed = QStringLiteral("Error in landing page snapshot");
    return {
        {"SignInStatus500", Flow::signIn, Fault::status500, authenticationError, unexpectedAnswer,
         duringLogin, tokenRequestError + serverErrorBody},
        {"SignInNoSession401", Flow::signIn, Fault::noSession401, authenticationError, unexpectedAnswer,
         duringLogin, tokenRequestError + noSessionBody},
        {"SignInHtml403", Flow::signIn, Fault::html403, authenticationError, unexpectedAnswer, duringLogin,
         tokenRequestError + htmlBody},
        {"SignInGarbage", Flow::signIn, Fault::garbage, authenticationError, unexpectedAnswer, duringLogin,
         QStringLiteral("The token answer is not valid JSON (error at byte 1)")},
        {"SignInEmpty204", Flow::signIn, Fault::empty204, authenticationError, unexpectedAnswer, duringLogin,
         tokenRequestError},
        // Told under Login, as the restore's connection failure is.
        {"SignInDropped", Flow::signIn, Fault::dropped, QString(), noConnectionMessage, duringLogin,
         QStringLiteral("Connection closed")},
        // A refused renewal leaves the login screen's prompt to sign in, the outcome of every session
        // that has ended (the refusal goes to standard output, not to the log).
        {"RestoreAtStartStatus500", Flow::restoreAtStart, Fault::status500, QString(), QString(), QString()},
        {"RestoreAtStartNoSession401", Flow::restoreAtStart, Fault::noSession401, QString(), QString(),
         QString()},
        {"RestoreAtStartHtml403", Flow::restoreAtStart, Fault::html403, QString(), QString(), QString()},
        {"RestoreAtStartGarbage", Flow::restoreAtStart, Fault::garbage, QString(), QString(), restoreFailed},
        {"RestoreAtStartEmpty204", Flow::restoreAtStart, Fault::empty204, QString(), QString(), QString()},
        {"RestoreAtStartDropped", Flow::restoreAtStart, Fault::dropped, QString(), noConnectionMessage,
         restoreFailed},
    };
}

INSTANTIATE_TEST_SUITE_P(TokenRequest, ActionFaultsTest, ::testing::ValuesIn(tokenRequestRows()),
                         [](const auto& info) { return info.param.name; });

// The loads of the home page (its list of profiles, the stored device profile) and of the account page
// (the realm, the profiles, the account status), which end in the page's notice.
std::vector<Row> pageLoadRows() {
    const QString errorTitle = QStringLiteral("Error");
    const QString connectionTitle = QStringLiteral("Connection error");
    const QString homeError =
        QStringLiteral("Something went wrong. Please try again later or try restarting your device");
    const QString homeNoConnection =
        QStringLiteral("We couldn't reach our server. Please check your internet connection and try again");
    const QString homeExpired = QStringLiteral("Your session expired please log in again to continue");
    const QString homeFailed = QStringLiteral("Failed to fetch profiles");
    const QString accountFailed = QStringLiteral("Failed to fetch user data");
    return {
        {"HomeLoadStatus500", Flow::homeLoad, Fault::status500, errorTitle, homeError, homeFailed},
        {"HomeLoadNoSession401", Flow::homeLoad, Fault::noSession401, errorTitle, homeError, homeFailed},
        {"HomeLoadHtml403", Flow::homeLoad, Fault::html403, errorTitle, homeError, homeFailed},
        {"HomeLoadGarbage", Flow::homeLoad, Fault::garbage, errorTitle, homeError, homeFailed},
        {"HomeLoadEmpty204", Flow::homeLoad, Fault::empty204, errorTitle, homeError, homeFailed},
        {"HomeLoadDropped", Flow::homeLoad, Fault::dropped, connectionTitle, homeNoConnection, homeFailed},
        {"HomeLoadKeyringLocked", Flow::homeLoad, Fault::keyringLocked, errorTitle, homeError, homeFailed},
        {"HomeLoadSessionExpired", Flow::homeLoad, Fault::sessionExpired, connectionTitle, homeExpired,
         homeFailed},
        {"AccountLoadStatus500", Flow::accountLoad, Fault::status500, QString(), QStringLiteral("Error"),
         accountFailed},
        {"AccountLoadHtml403", Flow::accountLoad, Fault::html403, QString(), QStringLiteral("Error"),
         accountFailed},
        {"AccountLoadGarbage", Flow::accountLoad, Fault::garbage, QString(), QStringLiteral("Error"),
         accountFailed},
        {"AccountLoadDropped", Flow::accountLoad, Fault::dropped, QString(), QStringLiteral("NoConnection"),
         accountFailed},
        {"AccountLoadSessionExpired", Flow::accountLoad, Fault::sessionExpired, QString(),
         QStringLiteral("SessionExpired"), accountFailed},
    };
}

INSTANTIATE_TEST_SUITE_P(PageLoad, ActionFaultsTest, ::testing::ValuesIn(pageLoadRows()),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    DownloadFolder, ActionFaultsTest,
    ::testing::Values(Row{"LogExportFolderMissing", Flow::logExport, Fault::downloadFolderMissing,
                          somethingWentWrong, exportNotWrittenMessage,
                          QStringLiteral("Error exporting the log file")},
                      Row{"LogExportWithoutTool", Flow::logExport, Fault::noDownloadDirectoryTool,
                          somethingWentWrong, noDownloadFolderMessage,
                          QStringLiteral("No download directory for the log export")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Keyring, ActionFaultsTest,
    ::testing::Values(Row{"FirstInstall", Flow::firstInstall, Fault::keyringLocked, somethingWentWrong,
                          unknownMessage, QStringLiteral("Failed to request new profile")},
                      Row{"RequestNew", Flow::requestNew, Fault::keyringLocked, somethingWentWrong,
                          unknownMessage + nothingChanged, QStringLiteral("Failed to rerequest new profile")},
                      Row{"Reinstall", Flow::reinstall, Fault::keyringLocked, somethingWentWrong,
                          unknownMessage, QStringLiteral("Failed to reinstall local profile")},
                      // The service has revoked the profile; the keyring, locked, still holds it.
                      Row{"CardRevoke", Flow::cardRevoke, Fault::keyringLocked, somethingWentWrong,
                          keyringFailureMessage(), QStringLiteral("Failed to revoke profile")},
                      Row{"CardRename", Flow::cardRename, Fault::keyringLocked, somethingWentWrong,
                          renameFailedMessage, QStringLiteral("Failed to update profile name")},
                      Row{"SettingsSave", Flow::settingsSave, Fault::keyringLocked, somethingWentWrong,
                          proxyNotSavedMessage, QStringLiteral("Error saving proxy config")},
                      Row{"Reset", Flow::reset, Fault::keyringLocked, somethingWentWrong, resetKeyringMessage,
                          QStringLiteral("Error resetting the app")},
                      Row{"RestoreAtStart", Flow::restoreAtStart, Fault::keyringLocked, QString(),
                          keyringFailureMessage(), QStringLiteral("Error in landing page snapshot")},
                      Row{"SignIn", Flow::signIn, Fault::keyringLocked, QString(), keyringFailureMessage(),
                          QStringLiteral("PlatformException during login")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NetworkManagerRefusing, ActionFaultsTest,
    ::testing::Values(Row{"FirstInstall", Flow::firstInstall, Fault::networkManagerRefusing,
                          somethingWentWrong, unknownMessage, QStringLiteral("Failed to install profile")},
                      Row{"RequestNew", Flow::requestNew, Fault::networkManagerRefusing, somethingWentWrong,
                          unknownMessage + notInstalled, QStringLiteral("Failed to install profile")},
                      Row{"Reinstall", Flow::reinstall, Fault::networkManagerRefusing, somethingWentWrong,
                          unknownMessage, QStringLiteral("Failed to reinstall local profile")},
                      Row{"Reset", Flow::reset, Fault::networkManagerRefusing, somethingWentWrong,
                          resetWifiMessage, QStringLiteral("Error removing the eduroam connection")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NetworkManagerTooOld, ActionFaultsTest,
    ::testing::Values(Row{"FirstInstall", Flow::firstInstall, Fault::networkManagerTooOld, somethingWentWrong,
                          tooOldMessage, QStringLiteral("Failed to install profile")},
                      Row{"RequestNew", Flow::requestNew, Fault::networkManagerTooOld, somethingWentWrong,
                          tooOldMessage + notInstalled, QStringLiteral("Failed to install profile")},
                      Row{"Reinstall", Flow::reinstall, Fault::networkManagerTooOld, somethingWentWrong,
                          tooOldMessage, QStringLiteral("Failed to reinstall local profile")}),
    [](const auto& info) { return info.param.name; });

// Run by the program's second test, which has no NetworkManager on its system bus.
INSTANTIATE_TEST_SUITE_P(
    NetworkManagerAbsent, ActionFaultsTest,
    ::testing::Values(Row{"FirstInstall", Flow::firstInstall, Fault::networkManagerAbsent, somethingWentWrong,
                          unknownMessage, QStringLiteral("Failed to install profile")},
                      Row{"Reinstall", Flow::reinstall, Fault::networkManagerAbsent, somethingWentWrong,
                          unknownMessage, QStringLiteral("Failed to reinstall local profile")},
                      Row{"Reset", Flow::reset, Fault::networkManagerAbsent, somethingWentWrong,
                          resetWifiMessage, QStringLiteral("Error removing the eduroam connection")}),
    [](const auto& info) { return info.param.name; });

} // namespace
