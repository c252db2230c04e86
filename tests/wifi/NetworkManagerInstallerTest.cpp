// The NetworkManager installer against NetworkManager's own daemon (in a network namespace of its
// own, on a private system bus), read back over D-Bus and from the keyfile it stores.

#include "velumi_wifi/NetworkManagerInstaller.h"

#include "NmConnections.h"
#include "OutputCapture.h"
#include "QtPrinters.h"
#include "RunTask.h"
#include "TestCertificates.h"
#include "platform/PlatformException.h"
#include "platform/StateError.h"
#include "platform/handles/OpenSslPtr.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"
#include "velumi_wifi/WifiChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using testing::HasSubstr;
using testing::Not;

namespace {

MethodArguments installArguments(const TestCertificates& certificates = TestCertificates::shared()) {
    return {
        {wifi_channel::clientCert, certificates.clientCert},
        {wifi_channel::privateKey, certificates.privateKey},
        {wifi_channel::identity, QStringLiteral("anonymous-7f3a@example.org")},
        {wifi_channel::serverName, QStringLiteral("radius.example.org")},
        {wifi_channel::caCert, certificates.caCert},
    };
}

WifiCredentials credentials(const TestCertificates& certificates = TestCertificates::shared()) {
    return WifiCredentials::fromMethodCall(MethodCall{wifi_channel::install, installArguments(certificates)});
}

// The what() of the error the task ends with, or nothing when it succeeds.
template <typename T>
std::optional<std::string> errorOf(QCoro::Task<T> task) {
    try {
        test::runTask(std::move(task));
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

uid_t ownerOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

EvpPkeyPtr readKey(const QByteArray& pem, const char* password) {
    const BioPtr bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    EvpPkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>(password)));
    ERR_clear_error();
    return key;
}

// Lines of a PEM text between its BEGIN and END lines.
QList<QByteArray> pemBody(const QByteArray& pem) {
    QList<QByteArray> lines;
    for (const QByteArray& line : pem.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("-----")) {
            lines << line;
        }
    }
    return lines;
}

QString currentUser() {
    return QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
}

class NetworkManagerInstallerTest : public testing::Test {
protected:
    void SetUp() override {
        nm.deleteAllConnections();
        QDir(folder).removeRecursively();
    }

    QStringList filesInFolder() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/org.velumi.Connect/wifi");
    NmConnections nm;
    NetworkManagerInstaller installer;
};

TEST_F(NetworkManagerInstallerTest, InstallSavesOneConnectionWithEverySetting) {
    NetworkManagerModule::registerOnChannel();
    OutputCapture output;
    const QVariant answer = test::runTask(
        MethodChannel(wifi_channel::name).invokeMethod(wifi_channel::install, installArguments()));
    const QByteArray printed = output.take();
    ASSERT_EQ(answer.typeId(), QMetaType::Bool);
    EXPECT_TRUE(answer.toBool());

    const QStringList paths = nm.connectionPaths();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_FALSE(nm.unsaved(paths[0])) << "not saved to disk";
    const ConnectionSettings settings = nm.settings(paths[0]);

    const struct {
        const char* setting;
        const char* key;
        QString value;
    } texts[] = {
        {"connection", "id", QStringLiteral("eduroam")},
        {"connection", "type", QStringLiteral("802-11-wireless")},
        {"802-11-wireless", "mode", QStringLiteral("infrastructure")},
        {"802-11-wireless-security", "key-mgmt", QStringLiteral("wpa-eap")},
        {"802-1x", "identity", QStringLiteral("anonymous-7f3a@example.org")},
        {"802-1x", "domain-match", QStringLiteral("radius.example.org")},
        {"ipv4", "method", QStringLiteral("auto")},
        {"ipv6", "method", QStringLiteral("auto")},
    };
    for (const auto& expected : texts) {
        EXPECT_EQ(settings.text(expected.setting, expected.key), expected.value)
            << expected.setting << "." << expected.key;
    }
    EXPECT_EQ(settings.bytes("802-11-wireless", "ssid"), QByteArray("eduroam"));
    EXPECT_EQ(settings.texts("802-1x", "eap"), QStringList{QStringLiteral("tls")});
    EXPECT_EQ(settings.texts("connection", "permissions"),
              QStringList{QStringLiteral("user:%1:").arg(currentUser())});
    // libnm leaves out properties at their default: autoconnect on, password flags 0 (kept by
    // NetworkManager).
    EXPECT_NE(settings.boolean("connection", "autoconnect"), std::optional(false));
    EXPECT_EQ(settings.uint32("802-1x", "private-key-password-flags").value_or(0), 0u);
    EXPECT_FALSE(settings.has("802-1x", "ca-path"));
    EXPECT_FALSE(settings.has("802-1x", "private-key-password")) << "secrets are not part of the settings";

    // Certificates and key by path, in the private folder, with the key encrypted.
    const QString uuid = settings.text("connection", "uuid").value_or(QString());
    const QString caPath = settings.filePath("802-1x", "ca-cert");
    const QString certPath = settings.filePath("802-1x", "client-cert");
    const QString keyPath = settings.filePath("802-1x", "private-key");
    for (const QString& path : {caPath, certPath, keyPath}) {
        EXPECT_TRUE(path.startsWith(folder + QLatin1Char('/') + uuid)) << path.toStdString();
        EXPECT_EQ(modeOf(path), 0600u) << path.toStdString();
    }
    EXPECT_EQ(modeOf(folder), 0700u);
    // Newer NetworkManager releases read a private connection's files as its one permitted user: they
    // are that user's own, in a folder of that user's.
    const uid_t permitted = ::getpwnam(currentUser().toLocal8Bit().constData())->pw_uid;
    for (const QString& path : {caPath, certPath, keyPath, folder}) {
        EXPECT_EQ(ownerOf(path), permitted) << path.toStdString();
    }
    EXPECT_EQ(filesInFolder().size(), 3) << "no temporary files are left";
    EXPECT_EQ(readFile(caPath), TestCertificates::shared().caCert.toLatin1());
    EXPECT_EQ(readFile(certPath), TestCertificates::shared().clientCert.toLatin1());

    // What the daemon keeps on disk: its own keyfile, private, with the same absolute paths.
    const QString keyfile =
        qEnvironmentVariable("VELUMI_REAL_NM_DIR") + QStringLiteral("/connections/eduroam.nmconnection");
    EXPECT_EQ(modeOf(keyfile), 0600u);
    const std::string stored = readFile(keyfile).toStdString();
    EXPECT_THAT(stored, HasSubstr("ca-cert=" + caPath.toStdString() + "\n"));
    EXPECT_THAT(stored, HasSubstr("client-cert=" + certPath.toStdString() + "\n"));
    EXPECT_THAT(stored, HasSubstr("private-key=" + keyPath.toStdString() + "\n"));

    const QByteArray keyFile = readFile(keyPath);
    EXPECT_TRUE(keyFile.startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----\n"));
    const std::optional<QString> password =
        nm.secrets(paths[0], "802-1x").text("802-1x", "private-key-password");
    ASSERT_TRUE(password && password->size() >= 32);
    const EvpPkeyPtr original = readKey(TestCertificates::shared().privateKey.toLatin1(), nullptr);
    const EvpPkeyPtr decrypted = readKey(keyFile, password->toLatin1().constData());
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(EVP_PKEY_eq(original.get(), decrypted.get()), 1);
    EXPECT_FALSE(readKey(keyFile, "wrong password"));

    // Nothing of the key on standard output or standard error (which carry the log).
    EXPECT_THAT(printed.toStdString(), Not(HasSubstr(password->toStdString())));
    for (const QByteArray& line :
         pemBody(TestCertificates::shared().privateKey.toLatin1()) + pemBody(keyFile)) {
        EXPECT_THAT(printed.toStdString(), Not(HasSubstr(line.toStdString())));
    }
    MethodChannel(wifi_channel::name).setMethodCallHandler({});
}

TEST_F(NetworkManagerInstallerTest, RemoveWifiRemovesEveryEduroamConnectionAndLeavesOthers) {
    nm.addWifiConnection(QStringLiteral("eduroam (old)"), "eduroam");
    const QString home = nm.addWifiConnection(QStringLiteral("home"), "home");
    const QString lookalike = nm.addWifiConnection(QStringLiteral("eduroam"), "eduroam-guest");
    const QString wired =
        nm.addConnection(QStringLiteral("{'connection': {'id': <'eduroam'>, 'type': <'802-3-ethernet'>}}"));
    ASSERT_TRUE(test::runTask(installer.install(credentials())));
    ASSERT_EQ(nm.eduroamPaths().size(), 1) << "install replaced the older eduroam connection";
    nm.addWifiConnection(QStringLiteral("campus"), "eduroam");

    test::runTask(installer.removeWifi());

    QStringList left = nm.connectionPaths();
    left.sort();
    QStringList kept{home, lookalike, wired};
    kept.sort();
    EXPECT_EQ(left, kept);
    EXPECT_EQ(filesInFolder(), QStringList()) << "the files go with their connection";
}

// A connection deleted without the installer (by hand, by another tool) leaves its files; the next
// installation or removal takes them away.
TEST_F(NetworkManagerInstallerTest, FilesOfAConnectionRemovedBehindTheInstallerGoWithTheNextInstall) {
    ASSERT_TRUE(test::runTask(installer.install(credentials())));
    nm.deleteAllConnections();
    ASSERT_EQ(filesInFolder().size(), 3);
    ASSERT_TRUE(test::runTask(installer.install(credentials())));
    const QString uuid = nm.settings(nm.eduroamPaths().value(0)).text("connection", "uuid").value_or("?");
    EXPECT_EQ(filesInFolder().size(), 3) << "only the new connection's";
    for (const QString& file : filesInFolder()) {
        EXPECT_TRUE(file.startsWith(uuid)) << file.toStdString();
    }
    nm.deleteAllConnections();
    test::runTask(installer.removeWifi());
    EXPECT_EQ(filesInFolder(), QStringList());
}

TEST_F(NetworkManagerInstallerTest, InstallAfterInstallLeavesOne) {
    ASSERT_TRUE(test::runTask(installer.install(credentials())));
    const QString first = nm.settings(nm.connectionPaths().value(0)).text("connection", "uuid").value_or("?");
    ASSERT_TRUE(test::runTask(installer.install(credentials())));

    const QStringList paths = nm.eduroamPaths();
    ASSERT_EQ(paths.size(), 1);
    const QString second = nm.settings(paths[0]).text("connection", "uuid").value_or("?");
    EXPECT_NE(second, first);
    EXPECT_EQ(filesInFolder().size(), 3);
    for (const QString& file : filesInFolder()) {
        EXPECT_TRUE(file.startsWith(second)) << file.toStdString();
    }
}

TEST_F(NetworkManagerInstallerTest, RemoveWifiWithoutConnectionsSucceeds) {
    NetworkManagerModule::registerOnChannel();
    const QVariant answer =
        test::runTask(MethodChannel(wifi_channel::name).invokeMethod(wifi_channel::removeWifi));
    EXPECT_FALSE(answer.isValid());
    EXPECT_TRUE(nm.connectionPaths().isEmpty());
    MethodChannel(wifi_channel::name).setMethodCallHandler({});
}

TEST_F(NetworkManagerInstallerTest, RejectedInputLeavesNothingBehind) {
    const TestCertificates& good = TestCertificates::shared();
    const QString secretLooking = QStringLiteral("-----BEGIN PRIVATE KEY-----\nTm90QUtleUJ1dFNlY3JldA==\n"
                                                 "-----END PRIVATE KEY-----\n");
    const struct {
        const char* name;
        TestCertificates certificates;
        const char* error;
    } cases[] = {
        {"key is no key",
         {good.caCert, good.clientCert, secretLooking},
         "private key of the profile could not be read"},
        {"key is encrypted",
         {good.caCert, good.clientCert, QString::fromLatin1(good.encryptedPrivateKey("other"))},
         "private key of the profile could not be read"},
        {"CA is no certificate",
         {QStringLiteral("not a certificate"), good.clientCert, good.privateKey},
         "CA certificate"},
        {"client certificate is no certificate",
         {good.caCert, QStringLiteral("nonsense"), good.privateKey},
         "client certificate"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> error = errorOf(installer.install(credentials(c.certificates)));
        ASSERT_TRUE(error) << c.name;
        EXPECT_THAT(*error, HasSubstr(c.error)) << c.name;
        EXPECT_THAT(*error, Not(HasSubstr("Tm90QUtleUJ1dFNlY3JldA"))) << c.name;
        EXPECT_TRUE(nm.connectionPaths().isEmpty()) << c.name;
        EXPECT_EQ(filesInFolder(), QStringList()) << c.name;
    }
}

TEST_F(NetworkManagerInstallerTest, ChannelRejectsIncompleteCallsAndUnknownMethods) {
    NetworkManagerModule::registerOnChannel();
    const MethodChannel channel(wifi_channel::name);
    MethodArguments withoutCa = installArguments();
    withoutCa.removeLast();
    MethodArguments emptyIdentity = installArguments();
    emptyIdentity[2].second = QString();

    EXPECT_THAT(errorOf(channel.invokeMethod(wifi_channel::install, withoutCa)).value_or(""),
                HasSubstr("PlatformException(INVALID_ARGUMENTS, The Wi-Fi installer got no caCert)"));
    EXPECT_THAT(errorOf(channel.invokeMethod(wifi_channel::install, emptyIdentity)).value_or(""),
                HasSubstr("got no identity"));
    EXPECT_THAT(errorOf(channel.invokeMethod(wifi_channel::install)).value_or(""),
                HasSubstr("got no clientCert"));
    EXPECT_THAT(errorOf(channel.invokeMethod(QStringLiteral("connect"))).value_or(""),
                HasSubstr("NOT_IMPLEMENTED"));
    EXPECT_TRUE(nm.connectionPaths().isEmpty());

    channel.setMethodCallHandler({});
    EXPECT_THAT(errorOf(channel.invokeMethod(wifi_channel::removeWifi)).value_or(""),
                HasSubstr("No implementation found for method removeWifi on channel org.velumi/velumi_wifi"));
}

TEST_F(NetworkManagerInstallerTest, VelumiWifiInstallsADeviceProfileThroughTheRegisteredInstaller) {
    NetworkManagerModule::registerOnChannel();
    nm.addWifiConnection(QStringLiteral("eduroam"), "eduroam");

    // As the profile screens do it: remove, then install.
    test::runTask(VelumiWifi::removeWifi());
    EXPECT_TRUE(nm.eduroamPaths().isEmpty());
    EXPECT_TRUE(test::runTask(VelumiWifi::install(TestCertificates::shared().profile())));

    const QStringList paths = nm.eduroamPaths();
    ASSERT_EQ(paths.size(), 1);
    const ConnectionSettings settings = nm.settings(paths[0]);
    EXPECT_EQ(settings.text("802-1x", "identity"), QStringLiteral("anonymous-7f3a@example.org"));
    EXPECT_EQ(settings.text("802-1x", "domain-match"), QStringLiteral("radius.example.org"));
    EXPECT_EQ(readFile(settings.filePath("802-1x", "client-cert")),
              TestCertificates::shared().clientCert.toLatin1());
    EXPECT_EQ(readFile(settings.filePath("802-1x", "ca-cert")), TestCertificates::shared().caCert.toLatin1());
    MethodChannel(wifi_channel::name).setMethodCallHandler({});
}

// Resumes the daemon even when the test fails half-way.
class Frozen {
public:
    explicit Frozen(pid_t pid)
        : m_pid(pid) {
        ::kill(m_pid, SIGSTOP);
    }
    ~Frozen() { ::kill(m_pid, SIGCONT); }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

private:
    pid_t m_pid;
};

TEST_F(NetworkManagerInstallerTest, UnresponsiveNetworkManagerFailsWithinTheTimeLimit) {
    const NetworkManagerInstaller impatient(WifiFileStore(folder), std::chrono::milliseconds(700));
    std::optional<std::string> installError;
    std::optional<std::string> removeError;
    QElapsedTimer clock;
    {
        const Frozen frozen(nm.processId());
        clock.start();
        installError = errorOf(impatient.install(credentials()));
        removeError = errorOf(impatient.removeWifi());
    }
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_THAT(installError.value_or(""), HasSubstr("NetworkManager is not responding"));
    EXPECT_THAT(removeError.value_or(""), HasSubstr("NetworkManager is not responding"));
    EXPECT_EQ(filesInFolder(), QStringList());

    // And all is well once it answers again.
    EXPECT_TRUE(test::runTask(impatient.install(credentials())));
    EXPECT_EQ(nm.eduroamPaths().size(), 1);
}

} // namespace
