// velumi-desktop --status and --status --json against the private keyring and the NetworkManager mock:
// each exit status, the facts in both forms, and that no secret is ever printed.

#include "ExpiryTestSupport.h"
#include "NmConnections.h"
#include "velumi_connect_desktop/cli/StatusReport.h"
#include "velumi_wifi/EduroamIdentities.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace expirytest;

namespace {

// Each test arranges the keyring and the saved connections, then runs the program as a process of
// its own and judges it by exit status and output. Nothing is shared with it in memory.
class StatusCommandTest : public ::testing::Test {
protected:
    // Both stores outlast a test, so a profile or connection left behind would change the next
    // test's exit status.
    void SetUp() override {
        clearKeyring();
        m_nm.deleteAllConnections();
    }

    // An eduroam connection as the installer makes it, with the identity given. The SSID as a byte list:
    // the text form b'...' adds a NUL.
    void addEduroam(const QString& identity) {
        // The identity is the one value that varies, and it is what ties a connection to a
        // profile. It is inserted into quoted text as it is, so it must not contain a single
        // quote.
        m_nm.addConnection(
            QStringLiteral("{'connection': {'id': <'eduroam'>, 'type': <'802-11-wireless'>, "
                           "'uuid': <'0d3f4d3e-5b8e-4d55-9a55-2b7c4b1e6f01'>}, "
                           "'802-11-wireless': {'ssid': <[byte 101, 100, 117, 114, 111, 97, 109]>, "
                           "'mode': <'infrastructure'>}, "
                           "'802-1x': {'eap': <['tls']>, 'identity': <'%1'>}}")
                .arg(identity));
    }

    // Runs --status and --status --json; checks that both give the same exit status and that neither
    // prints a secret; returns the text run and the JSON object.
    std::pair<AppRun, QJsonObject> status(int expectedExit) {
        const auto text = runApp({"--status"});
        const auto json = runApp({"--status", "--json"});
        EXPECT_EQ(text.exitCode, expectedExit) << text.out.toStdString() << text.err.toStdString();
        EXPECT_EQ(json.exitCode, expectedExit) << json.out.toStdString() << json.err.toStdString();
        // Both output streams of both runs are searched, since an error message could reveal a
        // secret as easily as the report.
        for (const auto* run : {&text, &json}) {
            expectNoSecret(run->out);
            expectNoSecret(run->err);
        }
        // If the output is not valid JSON, the error is recorded here and an empty object is
        // returned, on which the caller's own checks then fail.
        QJsonParseError error{};
        const auto document = QJsonDocument::fromJson(json.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
        return {text, document.object()};
    }

    static void expectNoSecret(const QByteArray& output) {
        // A piece of the certificate is enough, because a printed certificate would contain it.
        // The last two texts catch PEM blocks of any kind, even ones that are not among the stored
        // values.
        for (const QString& secret :
             {bundleData, bundlePassword, radiusCa.mid(28, 16), accessToken, refreshToken, idToken,
              QStringLiteral("PRIVATE KEY"), QStringLiteral("BEGIN")}) {
            EXPECT_FALSE(output.contains(secret.toUtf8())) << "printed a secret: " << secret.toStdString();
        }
    }

    NmConnections m_nm;
};

TEST_F(StatusCommandTest, NothingStoredIsExitTwo) {
    const auto [text, json] = status(2);
    EXPECT_TRUE(text.out.contains("Session stored:      no")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("Device profile:      none"));
    EXPECT_TRUE(text.out.contains("State:               none"));
    // The default true makes a missing key fail: the key has to be present and false. Checks that
    // expect true rely on the default false in the same way.
    EXPECT_FALSE(json.value("sessionStored").toBool(true));
    // A missing key would be undefined and not null, so "profile" has to be written even when
    // there is none.
    EXPECT_TRUE(json.value("profile").isNull());
    EXPECT_FALSE(json.value("eduroamConnection").toBool(true));
    EXPECT_EQ(json.value("state").toString(), "none");
}

TEST_F(StatusCommandTest, ValidProfileWithItsConnectionIsExitZero) {
    storeSession();
    const auto profile = storeProfileExpiringIn(200);
    // The same identity as in the stored profile makes this the profile's own connection.
    addEduroam(profile.identity);
    const auto [text, json] = status(0);
    EXPECT_TRUE(text.out.contains("Session stored:      yes")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("Device profile:      Work laptop"));
    EXPECT_TRUE(text.out.contains("Serial number:       4F2A9C"));
    EXPECT_TRUE(text.out.contains("Days left:           200"));
    EXPECT_TRUE(text.out.contains("eduroam connection:  yes"));
    EXPECT_TRUE(text.out.contains("State:               valid"));

    EXPECT_TRUE(json.value("sessionStored").toBool());
    const auto stored = json.value("profile").toObject();
    EXPECT_EQ(stored.value("name").toString(), "Work laptop");
    EXPECT_EQ(stored.value("serial").toString(), "4F2A9C");
    const auto validUntil = QDateTime::fromString(stored.value("validUntil").toString(), Qt::ISODate);
    // The ISO text has no fractions of a second, so up to one second of difference is accepted.
    EXPECT_LE(qAbs(validUntil.secsTo(profile.expirationTime)), 1) << validUntil.toString().toStdString();
    EXPECT_EQ(stored.value("daysLeft").toInt(), 200);
    EXPECT_FALSE(stored.value("expired").toBool(true));
    EXPECT_TRUE(json.value("eduroamConnection").toBool());
    EXPECT_EQ(json.value("state").toString(), "valid");
}

// No session is stored here, yet the exit status is 1 and later 0: the result follows from the
// profile's remaining days.
TEST_F(StatusCommandTest, ExpiringWithinThirtyDaysIsExitOne) {
    storeProfileExpiringIn(10);
    // A connection of another profile is not this profile's.
    addEduroam(QStringLiteral("77AA01@") + realm);
    const auto [text, json] = status(1);
    EXPECT_TRUE(text.out.contains("Days left:           10")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("eduroam connection:  no"));
    EXPECT_EQ(json.value("state").toString(), "expiring");
    EXPECT_EQ(json.value("profile").toObject().value("daysLeft").toInt(), 10);
    EXPECT_FALSE(json.value("eduroamConnection").toBool(true));

    // The limit is inclusive: 30 days left still counts as expiring (exit 1), 31 as valid (exit
    // 0). The new profile takes the place of the earlier one.
    storeProfileExpiringIn(30);
    EXPECT_EQ(status(1).second.value("state").toString(), "expiring");
    storeProfileExpiringIn(31);
    EXPECT_EQ(status(0).second.value("state").toString(), "valid");
}

TEST_F(StatusCommandTest, ExpiredIsExitTwo) {
    // Exit 2 is shared with the case where nothing is stored, so "state" is what tells "expired"
    // from "none".
    const auto profile = storeProfileExpiringIn(-3);
    addEduroam(profile.identity);
    const auto [text, json] = status(2);
    EXPECT_TRUE(text.out.contains("State:               expired")) << text.out.toStdString();
    EXPECT_EQ(json.value("state").toString(), "expired");
    EXPECT_TRUE(json.value("profile").toObject().value("expired").toBool());
    // The connection is reported by identity, whether or not the certificate has expired.
    EXPECT_TRUE(json.value("eduroamConnection").toBool());
}

TEST_F(StatusCommandTest, UnreachableKeyringOrNetworkManagerIsExitThreeWithTheMessage) {
    storeSession();
    storeProfileExpiringIn(100);
    // No socket exists at this path, so connecting to the bus fails.
    const auto nowhere = "unix:path=" + qEnvironmentVariable("VELUMI_TEST_ROOT") + "/nothing";
    // One bus is broken at a time while the other keeps its inherited address, so the message has
    // to name the service that really failed.
    for (const auto& [bus, named] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", "Secret Service"},
                                     std::pair{"DBUS_SYSTEM_BUS_ADDRESS", "NetworkManager"}}) {
        SCOPED_TRACE(bus);
        // A fresh copy for each case keeps the first broken address out of the second.
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(bus, nowhere);
        for (const QStringList& arguments : {QStringList{"--status"}, QStringList{"--status", "--json"}}) {
            const auto run = runApp(arguments, environment);
            EXPECT_EQ(run.exitCode, 3);
            // Standard output stays empty even with --json, so a script that reads it does not get
            // half a report.
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_TRUE(run.err.startsWith("velumi-desktop --status: ")) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(named)) << run.err.toStdString();
            expectNoSecret(run.out);
            expectNoSecret(run.err);
        }
    }
}

TEST_F(StatusCommandTest, HelpVersionAndAnUnknownOption) {
    auto run = runApp({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--check-expiry", "--status", "--json", "--version", "url"}) {
        EXPECT_TRUE(run.out.contains(option)) << option;
    }
    run = runApp({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("velumi ")) << run.out.toStdString();
    run = runApp({"--frobnicate"});
    // A wrong option also ends with 2, like an expired or missing profile; the empty standard
    // output and the message on standard error tell them apart.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("frobnicate")) << run.err.toStdString();
}

} // namespace
