// The connection check against NetworkManager's own daemon, the private keyring and the local
// provisioning service: a good install passes every check, and each fault made on it is named by exactly
// the check that should name it.

#include "velumi_connect_desktop/actions/ConnectionCheck.h"

#include "NmConnections.h"
#include "RunTask.h"
#include "StoredSession.h"
#include "dev_service/DemoAccount.h"
#include "dev_service/DevService.h"
#include "dev_service/Pki.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/DownloadDirectory.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PEMProfile.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/actions/HelpdeskReport.h"
#include "velumi_wifi/ConnectionFactsReader.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/PrivateKeyEncryption.h"
#include "velumi_wifi/SystemJournal.h"
#include "velumi_wifi/VelumiWifi.h"
#include "velumi_wifi/WifiChannel.h"
#include "velumi_wifi/WifiFileStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using Id = ConnectionCheckItem::Id;
using Result = ConnectionCheckItem::Result;
using test::runTask;

// Found by argument-dependent lookup, so in the report's namespace.
static std::ostream& operator<<(std::ostream& out, const ConnectionCheckReport& report) {
    return out << connectionCheckText(report).toStdString();
}

namespace {

// The local service, its tokens in the keyring and the app's client signed in to it; one device
// profile issued for the whole program (its RADIUS CA with an intermediate, so that the CA file holds a
// chain).
class ConnectionCheckTest : public testing::Test {
protected:
    // The order matters: the channel handler is there before any Wi-Fi call, the keyring is
    // emptied before the new session goes in, and the session is stored before Api::init, which is
    // given only the two addresses and no tokens. The profile request comes last because it needs
    // the signed-in client.
    static void SetUpTestSuite() {
        NetworkManagerModule::registerOnChannel();
        runTask(SecretStore::removeAll());
        stateDir = std::make_unique<QTemporaryDir>();
        devservice::DevServiceOptions options;
        options.stateDir = stateDir->path().toStdString();
        options.caDir = devservice::DevService::buildCaDir();
        options.radiusChain = devservice::RadiusChain::rootThenIntermediate;
        service = std::make_unique<devservice::DevService>(options);
        const devservice::TokenTriple tokens = service->mintTokens();
        test::storeSession(tokens);
        ASSERT_TRUE(runTask(Api::instance().init(apiUri(), authUri())));
        profile = std::make_unique<PFXProfile>(
            runTask(PFXProfile::requestProfile(Api::instance(), QStringLiteral("Laptop"))));
    }

    // Undone from the user towards the provider: the connection is removed while the channel still
    // has its handler, the client is reset before the service it talks to ends, and the state
    // directory goes last because the service was given its path.
    static void TearDownTestSuite() {
        runTask(VelumiWifi::removeWifi());
        MethodChannel(wifi_channel::name).setMethodCallHandler({});
        runTask(SecretStore::removeAll());
        profile.reset();
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        service.reset();
        stateDir.reset();
    }

    // Both addresses come from the running service, so they can be read only between the suite's
    // set-up and its tear-down.
    static QUrl apiUri() { return QUrl(QString::fromStdString(service->apiUri())); }
    static QUrl authUri() { return QUrl(QString::fromStdString(service->authUri())); }

    // A fresh installation of the profile, as "Reinstall" makes it.
    void SetUp() override {
        // Removing the app's own installation is not enough: a test may have added a foreign
        // eduroam connection, which deleteAllConnections clears. Without it the count of one below
        // would not hold.
        runTask(VelumiWifi::removeWifi());
        m_nm.deleteAllConnections();
        ASSERT_TRUE(runTask(VelumiWifi::install(*profile)));
        const QStringList paths = m_nm.eduroamPaths();
        ASSERT_EQ(paths.size(), 1);
        m_path = paths.front();
        // The UUID is new with each installation and leads to that connection's files, so m_path,
        // m_uuid and m_files are refreshed together and earlier copies of them are stale.
        m_uuid = *m_nm.settings(m_path).text("connection", "uuid");
        m_files = WifiFileStore(WifiFileStore::defaultDirectory()).filesOf(m_uuid);
    }

    // Builds the reader, the journal and the check anew for each call, so a second call sees what
    // a test changed in between. runTask returns the finished report, so these locals outlive the
    // run that uses them.
    ConnectionCheckReport check(const QString& language = QStringLiteral("en")) const {
        // The real journalctl on an empty journal: this machine's own journal is none of the test's business.
        const SystemJournal journal(QStringLiteral("journalctl"),
                                    SystemJournal::defaultArguments() +
                                        QStringList{QStringLiteral("--directory"), m_emptyJournal.path()});
        const ConnectionFactsReader networkManager;
        const ConnectionCheck connectionCheck(Api::instance(), networkManager, journal,
                                              lookupAppLocalizations(language));
        return runTask(connectionCheck.run(QDateTime::currentDateTimeUtc()));
    }

    // Changes a connection behind the app's back, as a user could. Both output channels are merged
    // so that a failure shows nmcli's own message.
    void nmcli(const QStringList& arguments) const {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("nmcli"), arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    }

    // Overwrites in place, so that a test changes the content and nothing else about the file. The
    // QFile closes on return, so the new content is written out before a check reads it.
    static void replaceFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)); // keeps its permissions
        ASSERT_EQ(file.write(content), content.size());
    }

    // Asks NetworkManager for the password the installer gave it. A missing secret becomes an
    // empty array, which the length assertion in the helpdesk test would catch.
    QByteArray keyPassword() const {
        return m_nm.secrets(m_path, "802-1x")
            .text("802-1x", "private-key-password")
            .value_or(QString())
            .toUtf8();
    }

    // These three live for the whole suite, because issuing a profile needs the service and one
    // profile can be installed again for each test. The members below belong to a single test and
    // describe its own installation.
    static inline std::unique_ptr<QTemporaryDir> stateDir;
    static inline std::unique_ptr<devservice::DevService> service;
    static inline std::unique_ptr<PFXProfile> profile;

    NmConnections m_nm;
    QTemporaryDir m_emptyJournal;
    QString m_path;
    QString m_uuid;
    WifiFileStore::Files m_files;
};

TEST_F(ConnectionCheckTest, AGoodInstallPassesEveryCheck) {
    const ConnectionCheckReport report = check();
    ASSERT_EQ(report.items.size(), 7);
    EXPECT_TRUE(report.allPassed()) << report;
    EXPECT_FALSE(report.networkManagerUnreachable);
    EXPECT_FALSE(report.keyringUnreachable);
    // A version can only come from the daemon, so this shows that the facts were really read and
    // not merely left without a fault.
    EXPECT_FALSE(report.networkManagerVersion.isEmpty());
    for (const ConnectionCheckItem& item : report.items) {
        EXPECT_EQ(item.fix, ConnectionCheckItem::Fix::none) << checkIdName(item.id).toStdString();
        EXPECT_FALSE(item.explanation.isEmpty());
    }
}

TEST_F(ConnectionCheckTest, TheTextsFollowTheDisplayLanguage) {
    const ConnectionCheckReport english = check(QStringLiteral("en"));
    const ConnectionCheckReport german = check(QStringLiteral("de"));
    EXPECT_EQ(english.item(Id::connection).title, "eduroam connection");
    EXPECT_EQ(german.item(Id::connection).title, "eduroam-Verbindung");
    EXPECT_EQ(german.item(Id::connection).resultText, "bestanden");
    // Compares by position, which relies on both reports listing the checks in the same order. A
    // text left untranslated in one language would be equal in both and fail here.
    for (int i = 0; i < english.items.size(); ++i) {
        EXPECT_NE(english.items[i].explanation, german.items[i].explanation)
            << checkIdName(english.items[i].id).toStdString();
    }
}

TEST_F(ConnectionCheckTest, EachFaultIsNamedByExactlyItsCheck) {
    using Fix = ConnectionCheckItem::Fix;
    // One row per fault: how to make it, then the check, cause and fix it must lead to. The
    // lambdas reach m_uuid and m_files through the fixture, so each reads the values of the latest
    // SetUp call, not those from when the table was built.
    const struct {
        const char* fault;
        std::function<void()> make;
        Id check;
        const char* cause;
        Fix fix;
    } faults[] = {
        {"CA file deleted", [&] { ASSERT_TRUE(QFile::remove(m_files.caCert)); }, Id::files, "fileMissing",
         Fix::reinstall},
        {"CA file with the intermediate first",
         [&] {
             QFile file(m_files.caCert);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QByteArray pem = file.readAll();
             const QByteArray marker("-----BEGIN CERTIFICATE-----");
             // The search starts at 1 to pass over the marker at offset 0. If the root's block is
             // 1200 bytes long, second is 1200, and the file is rewritten as everything from byte
             // 1200 followed by the first 1200 bytes: intermediate, then root.
             const qsizetype second = pem.indexOf(marker, 1);
             ASSERT_GT(second, 0) << "the CA file holds root and intermediate";
             // Closed first, because replaceFile opens and truncates the same path.
             file.close();
             replaceFile(m_files.caCert, pem.mid(second) + pem.left(second));
         },
         Id::caFile, "caFileOrder", Fix::reinstall},
        {"key file replaced by another key (under the same password)",
         [&] {
             // The new key is encrypted under the password NetworkManager already holds, so it
             // still decrypts and only the mismatch with the client certificate is left. Under
             // another password the cause would be keyPasswordWrong instead.
             const auto other = devservice::generateRsaKey();
             replaceFile(
                 m_files.privateKey,
                 wifi::encryptPrivateKey(QByteArray::fromStdString(devservice::privateKeyToPem(other.get())),
                                         keyPassword()));
         },
         Id::files, "keyDoesNotMatch", Fix::reinstall},
        {"key password changed in NetworkManager",
         [&] {
             // The reverse of the case above: the key file stays as installed and only the stored
             // password changes, so decryption itself fails.
             nmcli({QStringLiteral("connection"), QStringLiteral("modify"), m_uuid,
                    QStringLiteral("802-1x.private-key-password"), QStringLiteral("not-the-password")});
         },
         Id::files, "keyPasswordWrong", Fix::reinstall},
        {"a second eduroam connection",
         [&] { m_nm.addWifiConnection(QStringLiteral("eduroam (old)"), QByteArrayLiteral("eduroam")); },
         Id::connection, "several", Fix::reinstall},
        {"the connection is for another user",
         [&] {
             // This permission limits the connection to the one named account, which leaves out
             // the user running the test. The files stay intact, so only the connection check may
             // fail.
             nmcli({QStringLiteral("connection"), QStringLiteral("modify"), m_uuid,
                    QStringLiteral("connection.permissions"), QStringLiteral("user:nobody")});
         },
         Id::connection, "otherUser", Fix::reinstall},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.fault);
        // Called by hand because gtest runs it only once per test, while each row needs a new
        // installation. It also clears away the previous row's fault, so faults never add up.
        SetUp();
        // Without this baseline, a fault left over from the row before could be taken for the
        // effect of this one.
        ASSERT_TRUE(check().allPassed()) << "the fresh install before the fault";
        fault.make();
        const ConnectionCheckReport report = check();
        for (const ConnectionCheckItem& item : report.items) {
            if (item.id == fault.check) {
                EXPECT_EQ(item.result, Result::failed) << report;
                EXPECT_EQ(item.cause.toStdString(), fault.cause) << report;
                EXPECT_EQ(item.fix, fault.fix) << report;
            } else {
                // Weaker than "passed" on purpose: a check that depends on the broken part may
                // have no verdict, but it must not report a failure of its own.
                EXPECT_NE(item.result, Result::failed) << checkIdName(item.id).toStdString() << "\n"
                                                       << report;
            }
        }
    }
}

// The clock case runs the check in a child process of this program under faketime (Debian's package),
// with the clock two days behind: the certificate, issued a minute ago, is not valid yet there.
constexpr const char* childOutput = "VELUMI_CLOCK_CHILD_OUTPUT";

// A plain TEST and not a TEST_F: the fixture's set-up would empty the keyring and issue a new
// profile under the shifted clock. The child has to examine the parent's session and installation
// instead.
TEST(ConnectionCheckClockChild, Run) {
    // The output path is also the switch: in an ordinary run of the program the variable is unset
    // and the test skips itself.
    const QString output = qEnvironmentVariable(childOutput);
    if (output.isEmpty()) {
        GTEST_SKIP() << "only run by ClockBehindTheCertificateIsNamedByTheValidityCheck";
    }
    NetworkManagerModule::registerOnChannel();
    // A failed sign-in is only logged, since a clock two days off can be its cause. The check must
    // still produce a report in that state, and the parent judges the report.
    try {
        runTask(Api::instance().init(QUrl(qEnvironmentVariable("VELUMI_CLOCK_CHILD_API")),
                                     QUrl(qEnvironmentVariable("VELUMI_CLOCK_CHILD_AUTH"))));
    } catch (const std::exception& error) {
        std::cerr << "the child's sign-in failed (its clock is off): " << error.what() << '\n';
    }
    const QTemporaryDir emptyJournal;
    const SystemJournal journal(QStringLiteral("journalctl"),
                                SystemJournal::defaultArguments() +
                                    QStringList{QStringLiteral("--directory"), emptyJournal.path()});
    const ConnectionFactsReader networkManager;
    const ConnectionCheck connectionCheck(Api::instance(), networkManager, journal,
                                          lookupAppLocalizations(QStringLiteral("en")));
    // The current time is read under faketime, so the check is handed a moment two days in the
    // past.
    const ConnectionCheckReport report = runTask(connectionCheck.run(QDateTime::currentDateTimeUtc()));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The report goes to a file because standard output also carries gtest's own lines and would
    // not parse as JSON.
    file.write(connectionCheckJson(report));
    // The client and its HTTP route go with the application object, not after it.
    Api::resetForTesting();
    ProxiedHttpOverrides::resetForTesting();
}

// The fixture has already issued and installed the profile under the real clock. Only the child
// sees the shifted time, so the certificate's start lies about two days ahead of the child's
// "now".
TEST_F(ConnectionCheckTest, ClockBehindTheCertificateIsNamedByTheValidityCheck) {
    const QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("report.json"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childOutput), output);
    environment.insert(QStringLiteral("VELUMI_CLOCK_CHILD_API"), apiUri().toString());
    environment.insert(QStringLiteral("VELUMI_CLOCK_CHILD_AUTH"), authUri().toString());
    // Keeps the monotonic clock real, so that timers and timeouts in the child run normally and
    // only the date is shifted.
    environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // In the sanitizer build faketime's library is preloaded before the sanitizer's runtime. The child
    // is not leak-checked: now and then it ends while OpenSSL memory of the HTTP client's TLS set-up is
    // still held (about 45 blocks from CRYPTO_zalloc, not every run). The same check code runs in this
    // program, which is leak-checked.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same program again, with the filter limiting it to the child test; otherwise the
    // child would run the whole suite, this test included.
    child.start(QStringLiteral("faketime"),
                {QStringLiteral("-f"), QStringLiteral("-2d"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=ConnectionCheckClockChild.Run")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray log = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << log.toStdString();
    // Exit status 0 alone does not prove that the check ran, because a skipped test also ends with
    // 0. The existence of the report file does.
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.toStdString();
    const QByteArray json = file.readAll();
    const QJsonArray checks =
        QJsonDocument::fromJson(json).object().value(QStringLiteral("checks")).toArray();
    ASSERT_EQ(checks.size(), 7) << json.toStdString();
    for (const QJsonValue& value : checks) {
        const QJsonObject item = value.toObject();
        if (item.value(QStringLiteral("check")) == QStringLiteral("validity")) {
            EXPECT_EQ(item.value(QStringLiteral("result")), QStringLiteral("failed")) << json.toStdString();
            EXPECT_EQ(item.value(QStringLiteral("cause")), QStringLiteral("clockBehindCertificate"));
            EXPECT_EQ(item.value(QStringLiteral("fix")), QStringLiteral("setClockAutomatically"));
        } else {
            // The service check may lack a verdict when the child could not sign in, so the others
            // need only be free of failures.
            EXPECT_NE(item.value(QStringLiteral("result")), QStringLiteral("failed")) << json.toStdString();
        }
    }
}

TEST_F(ConnectionCheckTest, TheHelpdeskReportHoldsTheFactsAndNoSecret) {
    // The stored bundle under a password of its own, so that there is a PKCS#12 password to look for.
    const PEMProfile pem = PEMProfile::fromPFXProfile(*profile);
    const QString bundlePassword = QStringLiteral("pkcs12-password-never-in-a-report");
    PFXProfile stored = *profile;
    // The same key and certificate are packed again under a known password. Because the identity
    // is unchanged, the stored profile still matches the installed files and every check can pass
    // below.
    const auto key = devservice::privateKeyFromPem(pem.privateKey.toStdString());
    const auto certificate = devservice::certificateFromPem(pem.clientCert.toStdString());
    stored.data = SecretBuffer::fromText(QString::fromLatin1(
        QByteArray::fromStdString(
            devservice::makePkcs12(key.get(), certificate.get(), bundlePassword.toStdString(), "Laptop"))
            .toBase64()));
    stored.password = SecretBuffer::fromText(bundlePassword);
    runTask(SecretStore::write(SecretStoreKeys::userProfile, QString::fromStdString(stored.toJson().dump())));
    // Runs when the test ends in any way, including an early return from an ASSERT. The keyring is
    // shared by the suite, so later tests would otherwise find the repacked bundle.
    const auto restore = qScopeGuard([] {
        runTask(SecretStore::write(SecretStoreKeys::userProfile,
                                   QString::fromStdString(profile->toJson().dump())));
    });

    const ConnectionCheckReport report = check();
    ASSERT_TRUE(report.allPassed()) << report;
    const std::optional<QString> path = runTask(HelpdeskReport::save(LogsProvider::instance(), report));
    ASSERT_TRUE(path);
    const std::optional<QString> downloads = runTask(DownloadDirectory::find());
    ASSERT_TRUE(downloads);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(*downloads).absoluteFilePath());
    // Qt keeps permissions in four hex digits: owner, current user, group, others. A file with
    // mode 0600 reads as 0x6600; the mask drops the owner digit and leaves 0x0600, which is
    // ReadUser | WriteUser. Any group or other bit would show up in the last two digits.
    EXPECT_EQ(QFileInfo(*path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser)
        << "readable by the user only";
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());

    // What the helpdesk needs.
    QFile osRelease(QStringLiteral("/etc/os-release"));
    ASSERT_TRUE(osRelease.open(QIODevice::ReadOnly));
    // One line copied word for word is enough to show that the system's description reached the
    // report.
    const QString firstOsReleaseLine = QString::fromUtf8(osRelease.readLine()).trimmed();
    for (const QString& expected :
         {QStringLiteral("Version: velumi "),
          QStringLiteral("NetworkManager: ") + report.networkManagerVersion, firstOsReleaseLine,
          report.item(Id::files).title, report.item(Id::files).explanation,
          QStringLiteral("Connection check: networkManager=passed")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }

    // What must never be in it: the key (as the bundle gives it and as the connection's encrypted file
    // holds it), its password at NetworkManager, the bundle and its password, the tokens.
    QFile keyFile(m_files.privateKey);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QStringList keyFileLines = QString::fromLatin1(keyFile.readAll()).split(QLatin1Char('\n'));
    const QStringList keyLines = pem.privateKey.split(QLatin1Char('\n'));
    // Pieces are searched for, not whole values, so that a partial or re-wrapped print is found
    // too: 48 characters from offset 100 of each bundle, and the fourth line of each key file,
    // which lies beyond the header line.
    QStringList secrets{
        QString::fromUtf8(keyPassword()),    bundlePassword, stored.data.toText().mid(100, 48),
        profile->data.toText().mid(100, 48), keyLines.at(3), keyFileLines.at(3),
        QStringLiteral("PRIVATE KEY")};
    for (const QString& key :
         {SecretStoreKeys::accessToken, SecretStoreKeys::refreshToken, SecretStoreKeys::idToken}) {
        const std::optional<QString> token = runTask(SecretStore::read(key));
        ASSERT_TRUE(token) << key.toStdString();
        // A token has the form header.payload.signature, so section 2 is the signature. Looking
        // for it separately catches a token that was printed without its first parts.
        secrets << *token << token->section(QLatin1Char('.'), 2); // the whole token and its signature
    }
    for (const QString& secret : secrets) {
        // Guards the search itself: an empty text is contained in every report, and a very short
        // one could match by chance. The limit is the length of the shortest entry, "PRIVATE KEY",
        // with 11 characters. A slice taken past the end of its data would be caught here as well.
        ASSERT_GE(secret.size(), 11);
        // A failure prints only the first six characters, so the test log does not repeat the
        // secret.
        EXPECT_FALSE(text.contains(secret))
            << "the report holds a secret: " << secret.left(6).toStdString() << "...";
    }
}

// Last: the revocation is for good.
TEST_F(ConnectionCheckTest, ZzRevokedAtTheServiceIsNamedByTheServiceCheck) {
    Profile listed = *profile; // only the service's revocation; the keyring keeps the profile
    runTask(listed.revoke(Api::instance()));
    const ConnectionCheckReport report = check();
    for (const ConnectionCheckItem& item : report.items) {
        if (item.id == Id::serviceStatus) {
            EXPECT_EQ(item.result, Result::failed) << report;
            EXPECT_EQ(item.cause, "revoked");
            EXPECT_EQ(item.fix, ConnectionCheckItem::Fix::requestNew);
        } else {
            // Stricter than in the fault table: nothing on this machine was changed and the
            // service still answers, so each of the other checks must really pass.
            EXPECT_EQ(item.result, Result::passed) << checkIdName(item.id).toStdString() << "\n" << report;
        }
    }
}

} // namespace
