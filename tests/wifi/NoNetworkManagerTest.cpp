// The installer without NetworkManager: no system bus at all, then a system bus without
// NetworkManager on it. Both must fail at once with a clear error. (The order matters: once the
// process has reached a system bus it keeps that connection.)

#include "RunTask.h"
#include "TestCertificates.h"
#include "velumi_wifi/NetworkManagerInstaller.h"
#include "velumi_wifi/WifiChannel.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

using testing::HasSubstr;
using testing::Not;

using test::errorOf;

namespace {

// Both calls fail within two seconds saying that NetworkManager is not running; gives the error texts.
std::string expectQuickClearFailure() {
    const TestCertificates& certificates = TestCertificates::shared();
    const NetworkManagerInstaller installer;
    const WifiCredentials credentials{certificates.clientCert, certificates.privateKey,
                                      QStringLiteral("me@example.org"), QStringLiteral("radius.example.org"),
                                      certificates.caCert};
    QElapsedTimer clock;
    clock.start();
    const std::string installError = errorOf(installer.install(credentials));
    const std::string removeError = errorOf(installer.removeWifi());
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_THAT(installError, HasSubstr("NetworkManager is not running"));
    EXPECT_THAT(removeError, HasSubstr("NetworkManager is not running"));
    return installError + "\n" + removeError;
}

TEST(NoNetworkManagerTest, NoSystemBusFailsAtOnce) {
    // with-test-env points the system bus at a socket that does not exist.
    EXPECT_THAT(expectQuickClearFailure(), HasSubstr("the system bus cannot be reached"));
}

TEST(NoNetworkManagerTest, SystemBusWithoutNetworkManagerFailsAtOnce) {
    TestCertificates::shared(); // not part of the timing
    QProcess start;
    start.start(qEnvironmentVariable("VELUMI_SOURCE_DIR") +
                    QStringLiteral("/tests/support/nm-mock/start-nm-mock"),
                {QStringLiteral("--bus-only"),
                 qEnvironmentVariable("VELUMI_TEST_ROOT") + QStringLiteral("/bus-only")});
    ASSERT_TRUE(start.waitForFinished(20000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    const QList<QByteArray> lines = start.readAllStandardOutput().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", lines[0]);

    EXPECT_THAT(expectQuickClearFailure(), Not(HasSubstr("the system bus cannot be reached")));

    for (const QByteArray& pid : lines.mid(1)) {
        ::kill(pid.toInt(), SIGTERM);
    }
}

} // namespace
