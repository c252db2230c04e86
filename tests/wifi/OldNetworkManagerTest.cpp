// The installer refuses a NetworkManager too old to match the RADIUS server's name (domain-match came
// with 1.24): such a connection would accept any server the CA vouches for. No old NetworkManager runs
// here, so the NetworkManager mock reports the versions.

#include "NmConnections.h"
#include "RunTask.h"
#include "TestCertificates.h"
#include "platform/handles/GLibPtr.h"
#include "velumi_wifi/NetworkManagerInstaller.h"

#include <QDir>
#include <QStandardPaths>
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

using test::errorOf;

namespace {

void reportVersion(const char* version) {
    GError* rawError = nullptr;
    const GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &rawError));
    ASSERT_TRUE(bus) << GErrorPtr(rawError)->message;
    const GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
        "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.freedesktop.NetworkManager", "Version", g_variant_new_string(version)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &rawError));
    ASSERT_TRUE(reply) << GErrorPtr(rawError)->message;
}

TEST(OldNetworkManagerTest, OnlyANetworkManagerThatMatchesTheServerNameGetsTheConnection) {
    const TestCertificates& certificates = TestCertificates::shared();
    const WifiCredentials credentials{certificates.clientCert, certificates.privateKey,
                                      QStringLiteral("me@example.org"), QStringLiteral("radius.example.org"),
                                      certificates.caCert};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/org.velumi.Connect/wifi");
    const NmConnections nm;
    const NetworkManagerInstaller installer;
    const struct {
        const char* version;
        const char* outcome;
    } cases[] = {
        {"0.9.6", "NetworkManager 0.9.6 is too old: the eduroam connection needs 1.24 or later"},
        {"1.22.16", "NM_TOO_OLD"},
        {"1.23.90", "NM_TOO_OLD"},
        {"1.24.0", "(no error)"},
        {"1.42.4", "(no error)"},
        {"1.56.0-1ubuntu1", "(no error)"},
        {"2.0", "(no error)"},
        {"", "NetworkManager does not tell its version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        reportVersion(c.version);
        EXPECT_THAT(errorOf(installer.install(credentials)), HasSubstr(c.outcome));
        const bool installed = std::string(c.outcome) == "(no error)";
        EXPECT_EQ(nm.eduroamPaths().size(), installed ? 1 : 0);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), installed ? 3 : 0)
            << "a refusal writes no file";
        test::runTask(installer.removeWifi());
    }
}

} // namespace
