// The service client's records in the keyring and the proxy restore steps, against a private
// gnome-keyring.

#include "OpenSslCli.h"
#include "RunTask.h"
#include "StdoutCapture.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/HttpProxyRestore.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/JsonFields.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"

#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using test::runTask;

namespace {

// Starts each test with no Api state, no proxy route and no preferences file, and empties the
// store afterwards. The tests share one process and one keyring, so anything left behind would
// change the next test.
class LocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        QFile::remove(Preferences::defaultFilePath());
    }
    void TearDown() override {
        runTask(SecretStore::removeAll());
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
    }

    static void store(const QString& key, const QString& value) { runTask(SecretStore::write(key, value)); }
    static std::optional<QString> stored(const QString& key) { return runTask(SecretStore::read(key)); }

    // What another client of the keyring sees.
    static QString seenBySecretTool(const QString& key) {
        QProcess tool;
        // secret-tool finds the item by its attributes, so the schema name and the key are part of
        // the contract too: after a rename, existing records would no longer be found.
        tool.start(QStringLiteral("secret-tool"),
                   {"lookup", "xdg:schema", "org.velumi.Connect.Secret", "key", key});
        EXPECT_TRUE(tool.waitForFinished(10000));
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // Waits until the keyring write that setHttpProxyOverride started has landed.
    static bool waitForStored(const QString& key, const std::optional<QString>& expected) {
        // With nullopt as the expected value this waits for the record's removal.
        return test::waitUntil([&] { return stored(key) == expected; });
    }
};

// Tells three states apart: DefaultProxy when no factory is installed, NoProxy when one is
// installed for direct connections, and HttpProxy when it goes through a proxy.
QNetworkProxy installedRoute() {
    const ProxiedHttpOverrides* factory = ProxiedHttpOverrides::current();
    return factory ? factory->proxy() : QNetworkProxy(QNetworkProxy::DefaultProxy);
}

PFXProfile profileWithBundle(const QByteArray& bundle, const QString& password) {
    PFXProfile profile;
    profile.data = SecretBuffer::fromText(QString::fromLatin1(bundle.toBase64()));
    profile.identity = QStringLiteral("x9y8@velumi.org");
    profile.radiusCN = QStringLiteral("radius.velumi.org");
    profile.radiusCA = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----");
    profile.serial = QStringLiteral("x9y8");
    profile.name = QString::fromUtf8("Büro-Laptop");
    profile.creationTime = *jsonfields::parseIsoDateTime(QStringLiteral("2024-03-01T10:00:00.123+01:00"));
    profile.expirationTime = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    profile.authable = true;
    profile.lastLogin = QDateTime(QDate(2024, 3, 2), QTime(8, 30, 15, 5), Qt::LocalTime);
    profile.deviceType = QStringLiteral("Linux");
    profile.owner = QStringLiteral("someone@velumi.org");
    profile.password = SecretBuffer::fromText(password);
    return profile;
}

TEST_F(LocalStoreTest, DeviceProfileRoundTripThroughTheKeyring) {
    // With nothing stored, both getters return nullopt rather than throw.
    EXPECT_EQ(runTask(Api::instance().getLocalUserPFXProfile()), std::nullopt);
    EXPECT_EQ(runTask(Api::instance().getLocalUserPEMProfile()), std::nullopt);

    test::OpenSslCli pki;
    pki.makeCa(QStringLiteral("ca"));
    pki.makeIssued(QStringLiteral("device"), QStringLiteral("ca"),
                   QStringLiteral("basicConstraints=CA:FALSE\n"));
    // getLocalUserPEMProfile has to take the key out of this bundle, so a real PKCS#12 file is
    // made from the device's key and certificate.
    pki.run({"pkcs12", "-export", "-inkey", "device.key", "-in", "device.pem", "-passout", "pass:", "-out",
             "d.p12"});
    const PFXProfile profile = profileWithBundle(pki.read(QStringLiteral("d.p12")), QString());
    const QString json = QString::fromStdString(profile.toJson().dump());
    store(SecretStoreKeys::userProfile, json);
    EXPECT_EQ(seenBySecretTool(QStringLiteral("user-profile")), json);

    const auto read = runTask(Api::instance().getLocalUserPFXProfile());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, profile);
    // The instants are also compared in milliseconds, so a lost fraction such as the .123 of
    // creationTime is reported on its own.
    EXPECT_EQ(read->creationTime.toMSecsSinceEpoch(), profile.creationTime.toMSecsSinceEpoch());
    EXPECT_EQ(read->lastLogin.toMSecsSinceEpoch(), profile.lastLogin.toMSecsSinceEpoch());

    // The PEM form comes from the same stored record: serial and radiusCN are carried over, and
    // the private key comes out of the bundle as PKCS#8 text.
    const auto pem = runTask(Api::instance().getLocalUserPEMProfile());
    ASSERT_TRUE(pem.has_value());
    EXPECT_EQ(pem->serial, profile.serial);
    EXPECT_EQ(pem->serverName, profile.radiusCN);
    EXPECT_EQ(pem->privateKey.toLatin1(), pki.pkcs8(QStringLiteral("device.key")));
}

TEST_F(LocalStoreTest, UndecodableStoredRecordsFailWithoutShowingThem) {
    // Three ways to be undecodable: JSON cut off before its closing brace, valid JSON that is no
    // object, and an object with a number for the password. Each holds the marker hunter2, since
    // nlohmann's parse errors quote the text last read.
    const std::vector<QString> records = {
        QStringLiteral("{\"data\":\"hunter2-private\""),
        QStringLiteral("[\"hunter2-private\"]"),
        QStringLiteral("{\"data\":\"hunter2-private\",\"password\":7}"),
    };
    // The same text goes under both keys, so each reader meets each kind of damage: three records
    // and two readers make six checks.
    for (const QString& record : records) {
        store(SecretStoreKeys::userProfile, record);
        store(SecretStoreKeys::proxyConfig, record);
        const std::vector<std::function<bool()>> readers = {
            [] { return runTask(Api::instance().getLocalUserPFXProfile()).has_value(); },
            [] { return runTask(Api::instance().getHttpProxyConfig()).has_value(); }};
        for (const auto& task : readers) {
            try {
                task();
                ADD_FAILURE() << "accepted " << record.toStdString();
            } catch (const FormatError& error) {
                EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("hunter2")))
                    << error.what();
            }
        }
    }
}

TEST_F(LocalStoreTest, ProxyOverrideStoresRemovesAndInstalls) {
    const ProxyConfig config{QStringLiteral("proxy.example.org"), QStringLiteral("3128"),
                             QStringLiteral("user"), SecretBuffer::fromText(QStringLiteral("pa55"))};
    Api::instance().setHttpProxyOverride(config);
    ASSERT_NE(ProxiedHttpOverrides::current(), nullptr);
    EXPECT_EQ(ProxiedHttpOverrides::current()->config(), config);
    const QNetworkProxy route = installedRoute();
    EXPECT_EQ(route.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(route.hostName(), "proxy.example.org");
    EXPECT_EQ(route.port(), 3128);
    EXPECT_EQ(route.user(), "user");
    EXPECT_EQ(route.password(), "pa55");

    const QString json =
        R"({"address":"proxy.example.org","port":"3128","username":"user","password":"pa55"})";
    ASSERT_TRUE(waitForStored(SecretStoreKeys::proxyConfig, json));
    EXPECT_EQ(seenBySecretTool(QStringLiteral("proxy-config")), json);
    EXPECT_EQ(runTask(Api::instance().getHttpProxyConfig()), config);

    Api::instance().setHttpProxyOverride(std::nullopt);
    EXPECT_EQ(installedRoute().type(), QNetworkProxy::NoProxy);
    ASSERT_TRUE(waitForStored(SecretStoreKeys::proxyConfig, std::nullopt));
    EXPECT_EQ(runTask(Api::instance().getHttpProxyConfig()), std::nullopt);
}

TEST_F(LocalStoreTest, StartupRestore) {
    const QString json = R"({"address":"10.1.2.3","port":"8080","username":null,"password":null})";
    struct Case {
        std::optional<bool> useProxy;
        std::optional<QString> record;
        bool installed;
    };
    const std::vector<Case> cases = {
        {std::nullopt, json, false},
        {false, json, false},
        {true, std::nullopt, false},
        {true, json, true},
    };
    for (const auto& [useProxy, record, installed] : cases) {
        SCOPED_TRACE(useProxy.has_value() ? (*useProxy ? "on" : "off") : "absent");
        ProxiedHttpOverrides::resetForTesting();
        Preferences preferences;
        if (useProxy) {
            preferences.setBool(Preferences::useProxy, *useProxy);
        }
        if (record) {
            store(SecretStoreKeys::proxyConfig, *record);
        } else {
            runTask(SecretStore::remove(SecretStoreKeys::proxyConfig));
        }
        Api::instance(); // created beforehand: only the restore's own output is looked at
        test::StdoutCapture output;
        runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::AtStartup));
        EXPECT_EQ(output.finish(), QByteArray());
        EXPECT_EQ(ProxiedHttpOverrides::current() != nullptr, installed);
        if (installed) {
            EXPECT_EQ(installedRoute().hostName(), "10.1.2.3");
        }
        EXPECT_EQ(stored(SecretStoreKeys::proxyConfig), record);
    }
}

TEST_F(LocalStoreTest, StartupRestoreLogsAnUnreadableRecordAndGoesOn) {
    Preferences().setBool(Preferences::useProxy, true);
    store(SecretStoreKeys::proxyConfig,
          QStringLiteral("{\"address\":\"a\",\"port\":\"1\",\"password\":\"hunter2"));
    Api::instance();
    test::StdoutCapture output;
    runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::AtStartup));
    const QByteArray printed = output.finish();
    EXPECT_TRUE(printed.contains("Error while loading proxy config")) << printed.toStdString();
    EXPECT_FALSE(printed.contains("hunter2")) << printed.toStdString();
    EXPECT_EQ(ProxiedHttpOverrides::current(), nullptr);
}

TEST_F(LocalStoreTest, InitProxyStepFollowsTheSwitch) {
    const ProxyConfig config{QStringLiteral("10.1.2.3"), QStringLiteral("8080"), std::nullopt, std::nullopt};
    const QString json = QString::fromStdString(config.toJson().dump());
    store(SecretStoreKeys::proxyConfig, json);

    // Switched off (or never switched on): direct, and the stored record stays for later.
    for (const std::optional<bool> useProxy : {std::optional<bool>(), std::optional<bool>(false)}) {
        ProxiedHttpOverrides::resetForTesting();
        if (useProxy) {
            Preferences().setBool(Preferences::useProxy, *useProxy);
        }
        runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::ForInit));
        ASSERT_NE(ProxiedHttpOverrides::current(), nullptr);
        EXPECT_EQ(installedRoute().type(), QNetworkProxy::NoProxy);
        EXPECT_EQ(stored(SecretStoreKeys::proxyConfig), json);
    }

    Preferences().setBool(Preferences::useProxy, true);
    runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::ForInit));
    ASSERT_NE(ProxiedHttpOverrides::current(), nullptr);
    EXPECT_EQ(ProxiedHttpOverrides::current()->config(), config);

    // Switched on with nothing stored: direct.
    runTask(SecretStore::remove(SecretStoreKeys::proxyConfig));
    runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::ForInit));
    EXPECT_EQ(installedRoute().type(), QNetworkProxy::NoProxy);

    // Switched on with an unreadable record: the failure reaches init.
    store(SecretStoreKeys::proxyConfig, QStringLiteral("not json"));
    EXPECT_THROW(runTask(restoreHttpProxy(Api::instance(), HttpProxyRestore::ForInit)), FormatError);
}

} // namespace
