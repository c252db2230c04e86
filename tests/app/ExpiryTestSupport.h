/*
 * Puts known records into the keyring, runs the desktop program as a child process and reads back
 * which notifications it sent. The helpers meet outside this process: the child finds the stored
 * profile in the keyring and reaches the mock server over the session bus, so a record has to be
 * stored before the child starts. Keyring helpers run their task to the end before returning.
 * NotificationServer has to be up before its calls are read or signals are sent, which started()
 * reports.
 */
#pragma once

// What the tests of --check-expiry and --status share: a device profile stored in the private keyring,
// the real executable run as a separate process, and python3-dbusmock's notification server.

#include "RunTask.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/SecretStoreKeys.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace expirytest {

// Secret values of the stored records: none of them may ever appear in what the commands print.
inline const QString bundleData = QStringLiteral("QlVORExFLURBVEEtbXVzdC1uZXZlci1zaG93");
inline const QString bundlePassword = QStringLiteral("bundle-password-never-shown");
inline const QString radiusCa =
    QStringLiteral("-----BEGIN CERTIFICATE-----\nQ0EtbmV2ZXItc2hvd24=\n-----END CERTIFICATE-----\n");
inline const QString accessToken = QStringLiteral("access-token-value-never-shown");
inline const QString refreshToken = QStringLiteral("refresh-token-value-never-shown");
inline const QString idToken = QStringLiteral("id-token-value-never-shown");
inline const QString realm = QStringLiteral("university.example");

inline PFXProfile deviceProfile(const QString& serial, const QDateTime& expiry) {
    PFXProfile profile;
    profile.serial = serial;
    profile.name = QStringLiteral("Work laptop");
    profile.creationTime = expiry.addDays(-365).toUTC();
    profile.expirationTime = expiry.toUTC();
    profile.authable = true;
    profile.lastLogin = profile.creationTime;
    profile.deviceType = QStringLiteral("Linux");
    profile.owner = QStringLiteral("user@university.example");
    profile.data = SecretBuffer::fromText(bundleData);
    profile.identity = serial + QLatin1Char('@') + realm;
    profile.radiusCN = QStringLiteral("radius.university.example");
    profile.radiusCA = radiusCa;
    profile.password = SecretBuffer::fromText(bundlePassword);
    return profile;
}

// Stores the profile under "user-profile", expiring `days` days (and a little) from now.
inline PFXProfile storeProfileExpiringIn(double days, const QString& serial = QStringLiteral("4F2A9C")) {
    // The ten minutes push the expiry away from the day boundary, so a slow test does not lose a
    // day. For 10 this gives 864000 + 600 = 864600 seconds ahead, for -1 it gives -86400 - 600 =
    // -87000. Zero counts as not yet expired and ends ten minutes from now.
    const auto expiry =
        QDateTime::currentDateTimeUtc().addSecs(static_cast<qint64>(days * 86400) + (days >= 0 ? 600 : -600));
    auto profile = deviceProfile(serial, expiry);
    // The record is stored as JSON text, and the task has finished when the function returns, so a
    // child started next can read it.
    test::runTask(
        SecretStore::write(SecretStoreKeys::userProfile, QString::fromStdString(profile.toJson().dump())));
    return profile;
}

inline void storeSession() {
    test::runTask(SecretStore::write(SecretStoreKeys::accessToken, accessToken));
    test::runTask(SecretStore::write(SecretStoreKeys::refreshToken, refreshToken));
    test::runTask(SecretStore::write(SecretStoreKeys::idToken, idToken));
}

inline void clearKeyring() {
    test::runTask(SecretStore::removeAll());
}

// Read from the environment at run time. With the variable unset the path would begin at the file
// system root and the start would fail.
inline QString executable() {
    return qEnvironmentVariable("VELUMI_BINARY_DIR") +
           QStringLiteral("/velumi_connect_desktop/velumi-desktop");
}

// The result of one finished run. The initial -1 cannot be mistaken for the exit status 0 that the
// tests expect.
struct AppRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs velumi-desktop with the arguments and the test's environment (changed by `environment`), waiting
// for its end while this thread's event loop keeps turning.
inline AppRun runApp(const QStringList& arguments,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(executable(), arguments);
    EXPECT_TRUE(process.waitForStarted(30000)) << process.errorString().toStdString();
    // If the program could not be started, its state is already NotRunning and this returns at
    // once instead of using up the 90 seconds.
    EXPECT_TRUE(
        test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(90)))
        << "velumi-desktop " << arguments.join(' ').toStdString() << " did not end";
    // Reached after a timeout. The child is killed and waited for, so that the output can still be
    // collected and no process outlives the call; the exit status check below then fails too,
    // since a killed process counts as crashed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// python3-dbusmock's notification server on the test's session bus.
class NotificationServer {
public:
    // Starts the mock and blocks until it can be used. A constructor cannot hold a fatal
    // GoogleTest assertion, so the result is kept in m_started for the fixture to check.
    NotificationServer() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                         QStringLiteral("-t"), QStringLiteral("notification_daemon"),
                         QStringLiteral("--logfile"), m_dir.filePath(QStringLiteral("notifications.log"))});
        // A started Python process is not enough: the service name appears on the bus some time
        // later, and calls made before that would fail. Either step failing leaves m_started
        // false.
        m_started = m_process.waitForStarted(30000) &&
                    test::waitUntil(
                        [] {
                            return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                QStringLiteral("org.freedesktop.Notifications"));
                        },
                        std::chrono::seconds(30));
    }
    // Waiting for the end matters twice: the log file's directory is removed right after, and the
    // next fixture would otherwise find the old server's name still registered and take it for its
    // own.
    ~NotificationServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    bool started() const { return m_started; }

    // The arguments of every Notify call so far.
    std::vector<QVariantList> notifyCalls() const {
        const auto reply = mock(QStringLiteral("GetCalls"), {});
        std::vector<QVariantList> calls;
        // A failed call also returns an empty list, which a test could read as "nothing was sent".
        // The recorded failure prevents that; ASSERT macros cannot be used in a function that
        // returns a value.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            ADD_FAILURE() << "GetCalls failed: " << reply.errorMessage().toStdString();
            return calls;
        }
        // The reply is an array of structures, which Qt leaves marshalled. The object is const so
        // that beginStructure picks its reading overload; on a non-const one it would start
        // writing.
        const auto array = reply.arguments().first().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            qulonglong time = 0;
            QString method;
            QVariantList arguments;
            array.beginStructure();
            // The fields have to be taken in the order in which they were sent. The time is read
            // merely to get to the method name and the arguments.
            array >> time >> method >> arguments;
            array.endStructure();
            // The mock records other methods too, and those are skipped so that the size of the
            // result is the number of notifications.
            if (method == QLatin1String("Notify")) {
                calls.push_back(arguments);
            }
        }
        array.endArray();
        return calls;
    }

    void clearCalls() const { mock(QStringLiteral("ClearCalls"), {}); }

    // Sends a signal of the notification server, as if the user acted on notification `id`.
    void emitSignal(const QString& name, const QString& signature, const QVariantList& arguments) const {
        // The list is wrapped with fromValue so that it travels as one array argument instead of
        // being spread out. The signature, such as "us", tells the mock which D-Bus types to give
        // the values.
        mock(QStringLiteral("EmitSignal"), {QStringLiteral("org.freedesktop.Notifications"), name, signature,
                                            QVariant::fromValue(arguments)});
    }

private:
    // Blocks for up to 30 seconds without turning this thread's event loop. Errors come back as a
    // message, which notifyCalls inspects while clearCalls and emitSignal ignore it.
    QDBusMessage mock(const QString& method, const QVariantList& arguments) const {
        auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                   QStringLiteral("/org/freedesktop/Notifications"),
                                                   QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000);
    }

    // Declared before m_process and so destroyed after it: the directory outlives the process that
    // logs into it.
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_started = false;
};

} // namespace expirytest
