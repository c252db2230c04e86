// velumi-desktop --check-connection [--json] as a terminal or a helpdesk runs it, where NetworkManager or
// the keyring cannot be reached: the exit status, the results on standard output (the log on standard
// error), and never a secret.

#include "ExpiryTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace expirytest;

namespace {

// Searches for each value as plain UTF-8 text, so it finds a secret printed as it is stored, not
// one in another encoding.
void expectNoSecret(const QByteArray& output) {
    // The CA is represented by 16 characters from offset 28. In a PEM certificate the header line
    // and its newline take 28 characters, so the slice is encoded content and not the header that
    // certificates share.
    for (const QString& secret : {bundleData, bundlePassword, radiusCa.mid(28, 16), accessToken, refreshToken,
                                  idToken, QStringLiteral("PRIVATE KEY")}) {
        EXPECT_FALSE(output.contains(secret.toUtf8())) << "printed a secret: " << secret.toStdString();
    }
}

// Runs the command in both forms; both must end with `exitCode` and print no secret. Gives the JSON.
QJsonObject
checkConnection(int exitCode,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    const AppRun text = runApp({QStringLiteral("--check-connection")}, environment);
    const AppRun json = runApp({QStringLiteral("--check-connection"), QStringLiteral("--json")}, environment);
    for (const AppRun* run : {&text, &json}) {
        EXPECT_EQ(run->exitCode, exitCode) << run->out.toStdString() << run->err.toStdString();
        expectNoSecret(run->out);
        expectNoSecret(run->err);
    }
    // This expectation holds for each caller, so the helper only suits runs in which
    // NetworkManager cannot be reached.
    EXPECT_TRUE(text.out.contains("1. [failed] NetworkManager")) << text.out.toStdString();
    QJsonParseError error{};
    // The parser rejects anything before or after the one JSON value, so a single log line on
    // standard output fails here. The object returned is then empty, and the caller's lookups fail
    // without a crash.
    const QJsonDocument document = QJsonDocument::fromJson(json.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << "standard output holds only the results: " << json.out.toStdString();
    return document.object();
}

// A missing check is recorded as a failure and gives an empty object, so the caller's comparison
// fails as well but the test goes on.
QJsonObject checkNamed(const QJsonObject& report, const QString& name) {
    for (const QJsonValue& check : report.value(QStringLiteral("checks")).toArray()) {
        if (check.toObject().value(QStringLiteral("check")).toString() == name) {
            return check.toObject();
        }
    }
    ADD_FAILURE() << "no check " << name.toStdString();
    return {};
}

TEST(ConnectionCheckCommandTest, WithoutNetworkManagerOnlyItsCheckFailsAndTheExitIsThree) {
    // Start from an empty keyring, so that nothing an earlier test stored counts here.
    clearKeyring();
    storeSession();
    storeProfileExpiringIn(200);
    const QJsonObject report = checkConnection(3);
    EXPECT_TRUE(report.value(QStringLiteral("networkManagerUnreachable")).toBool());
    EXPECT_FALSE(report.value(QStringLiteral("keyringUnreachable")).toBool());
    EXPECT_EQ(report.value(QStringLiteral("checks")).toArray().size(), 7);
    for (const QJsonValue& value : report.value(QStringLiteral("checks")).toArray()) {
        const QJsonObject check = value.toObject();
        if (check.value(QStringLiteral("check")) == QStringLiteral("networkManager")) {
            EXPECT_EQ(check.value(QStringLiteral("result")), QStringLiteral("failed"));
            EXPECT_EQ(check.value(QStringLiteral("cause")), QStringLiteral("notRunning"));
        } else {
            // Not "passed": a check that depends on NetworkManager may say that it could not be
            // made, but it must not blame the installation.
            EXPECT_NE(check.value(QStringLiteral("result")), QStringLiteral("failed"))
                << QJsonDocument(check).toJson().toStdString();
        }
    }
    // What needs no NetworkManager is still checked: the certificate's dates from the stored profile.
    EXPECT_EQ(checkNamed(report, QStringLiteral("validity")).value(QStringLiteral("result")),
              QStringLiteral("passed"));
}

// Only the child's environment gets the bus address, which names a socket that does not exist; the
// test's own bus stays usable. The connection check must then answer "couldNotCheck", since an
// unreadable keyring says nothing about the connection.
TEST(ConnectionCheckCommandTest, AKeyringThatCannotBeReachedIsExitThree) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + QDir::tempPath() + QStringLiteral("/no-such-bus"));
    const QJsonObject report = checkConnection(3, environment);
    EXPECT_TRUE(report.value(QStringLiteral("keyringUnreachable")).toBool());
    EXPECT_EQ(checkNamed(report, QStringLiteral("connection")).value(QStringLiteral("result")),
              QStringLiteral("couldNotCheck"));
}

// A refused combination ends with status 2, distinct from the 3 of an unreachable service, and
// leaves standard output empty, so a script has no partial result to parse.
TEST(ConnectionCheckCommandTest, ItGoesWithJsonAloneAndTakesNoUrl) {
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--check-connection"), QStringLiteral("--status")},
          QStringList{QStringLiteral("--check-connection"), QStringLiteral("--check-expiry")},
          QStringList{QStringLiteral("--check-connection"), QStringLiteral("velumi://callback?code=1")}}) {
        const AppRun run = runApp(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
