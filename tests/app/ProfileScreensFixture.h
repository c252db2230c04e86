#pragma once

// The profile screens against the real parts: the local provisioning service over HTTPS, the private
// keyring, and (in the programs run with REAL_NM) the NetworkManager installer on the Wi-Fi installer
// channel against NetworkManager's own daemon. Each test gets a fresh service, an empty keyring with tokens
// of the demo user, no eduroam connection, and an App on that service that has not opened a screen yet.

#include "AppTestSupport.h"
#include "DevServiceFixture.h"
#include "RunTask.h"
#include "StoredSession.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/actions/AppActions.h"
#include "velumi_connect_desktop/profilestates/ProfileCard.h"
#include "velumi_connect_desktop/profilestates/ProfileTile.h"
#include "velumi_connect_desktop/subpages/HomePage.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace test {

using devservice::ForcedAnswer;

// The UUIDs of the saved connections in NetworkManager whose SSID is "eduroam".
inline QStringList eduroamConnections() {
    static const QString service = QStringLiteral("org.freedesktop.NetworkManager");
    auto bus = QDBusConnection::systemBus();
    QDBusInterface settings(service, QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                            QStringLiteral("org.freedesktop.NetworkManager.Settings"), bus);
    const QDBusReply<QList<QDBusObjectPath>> paths = settings.call(QStringLiteral("ListConnections"));
    if (!paths.isValid()) {
        ADD_FAILURE() << "NetworkManager: " << paths.error().message().toStdString();
        return {};
    }
    QStringList eduroam;
    for (const auto& path : paths.value()) {
        QDBusInterface connection(service, path.path(),
                                  QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"), bus);
        const QDBusMessage reply = connection.call(QStringLiteral("GetSettings"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            continue;
        }
        QMap<QString, QVariantMap> values;
        reply.arguments().constFirst().value<QDBusArgument>() >> values;
        if (values.value(QStringLiteral("802-11-wireless")).value(QStringLiteral("ssid")).toByteArray() ==
            "eduroam") {
            eduroam << values.value(QStringLiteral("connection")).value(QStringLiteral("uuid")).toString();
        }
    }
    return eduroam;
}

inline void removeAllConnections() {
    static const QString service = QStringLiteral("org.freedesktop.NetworkManager");
    auto bus = QDBusConnection::systemBus();
    QDBusInterface settings(service, QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                            QStringLiteral("org.freedesktop.NetworkManager.Settings"), bus);
    const QDBusReply<QList<QDBusObjectPath>> paths = settings.call(QStringLiteral("ListConnections"));
    for (const auto& path : paths.value()) {
        QDBusInterface connection(service, path.path(),
                                  QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"), bus);
        connection.call(QStringLiteral("Delete"));
    }
}

inline std::optional<QString> stored(const QString& key) {
    return runTask(SecretStore::read(key));
}

class ProfileScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        runTask(SecretStore::removeAll());
        storeTokens(dev->mintTokens());
    }

    void TearDown() override {
        app.app.reset();
        // Flows and loads still running end here; nothing of them may reach the next test.
        QCoreApplication::processEvents();
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        runTask(SecretStore::removeAll());
    }

    static void storeTokens(const devservice::TokenTriple& tokens) { test::storeSession(tokens); }

    QUrl apiUri() const { return QUrl(QString::fromStdString(dev->apiUri())); }
    QUrl authUri() const { return QUrl(QString::fromStdString(dev->authUri())); }

    // The service client restored from the stored tokens, as the login screen does it; true when it
    // holds a usable session.
    bool initApi() { return runTask(Api::instance().init(apiUri(), authUri())); }

    // Signs the client in with the stored tokens and creates the App on the service (no screen yet).
    void signIn(std::optional<QString> language = QStringLiteral("en")) {
        ASSERT_TRUE(initApi());
        createApp(std::move(language));
    }

    void createApp(std::optional<QString> language = QStringLiteral("en")) {
        App::Options options = test::appOptions(std::move(language), AppTheme::ThemeMode::light);
        options.authUri = authUri();
        options.apiUri = apiUri();
        options.exit = [exits = app.exits](int status) { exits->push_back(status); };
        app.app = std::make_unique<App>(std::move(options));
    }

    // Opens the main window, whose first page is the home page, and waits for its first load.
    HomePage* openHome() {
        app->replace(App::Route::Home);
        // Starts the screen on the stack, as the first frame of the window does.
        app->start();
        auto* main = qobject_cast<MainPage*>(app->currentScreen());
        auto* home = main ? qobject_cast<HomePage*>(main->page()) : nullptr;
        EXPECT_NE(home, nullptr) << "the main window shows the home page first";
        if (home) {
            EXPECT_TRUE(waitForLoad(home));
        }
        return home;
    }

    // Waits until the page's load has ended.
    static bool waitForLoad(const HomePage* home) {
        return waitUntil([&] { return home->content() != HomePage::Content::Loading; },
                         std::chrono::seconds(20));
    }

    // A profile issued to the demo user, as another device of the user would hold it.
    PFXProfile issueProfile(const QString& name) {
        auto profile = runTask(PFXProfile::requestProfile(Api::instance(), name));
        runTask(SecretStore::remove(SecretStoreKeys::userProfile));
        return profile;
    }
    // This device's profile, stored under "user-profile".
    PFXProfile requestDeviceProfile(const QString& name = QStringLiteral("This laptop")) {
        return runTask(PFXProfile::requestProfile(Api::instance(), name));
    }
    // Revokes the profile at the service only, as another device would.
    static void revokeElsewhere(const Profile& profile) {
        Profile listed = profile;
        runTask(listed.revoke(Api::instance()));
    }

    std::optional<devservice::ProfileRecord> serviceProfile(const QString& serial) const {
        for (const auto& profile : dev->profiles()) {
            if (profile.serial == serial.toStdString()) {
                return profile;
            }
        }
        return std::nullopt;
    }

    // The requests the API server received with this method, in order.
    std::vector<std::string> apiRequests(const std::string& method) const {
        std::vector<std::string> paths;
        for (const auto& request : dev->requests()) {
            if (request.listener == "api" && request.method == method) {
                paths.push_back(request.path);
            }
        }
        return paths;
    }

    Dialogs& dialogs() { return *app->dialogs(); }

    // Presses a button of the newest dialog and waits until that dialog has closed (another dialog may
    // open at once).
    void answer(const QString& button) {
        const QPointer<DialogRequest> dialog = dialogs().top();
        ASSERT_TRUE(dialog) << "no dialog open to press " << button.toStdString();
        ASSERT_TRUE(dialog->press(button))
            << "no button " << button.toStdString() << " in " << dialog->buttons().join(", ").toStdString();
        EXPECT_TRUE(waitUntil([&] { return !dialog || !dialogs().openDialogs().contains(dialog.data()); }));
    }

    // Waits for the newest dialog and checks its title and body.
    ::testing::AssertionResult dialogShown(const QString& title, const QString& body) {
        auto* dialog = waitForDialog(dialogs());
        if (!dialog) {
            return ::testing::AssertionFailure() << "no dialog \"" << body.toStdString() << "\"";
        }
        if (dialog->title() != title || dialog->body() != body) {
            return ::testing::AssertionFailure() << "dialog \"" << dialog->title().toStdString() << "\": \""
                                                 << dialog->body().toStdString() << "\"";
        }
        return ::testing::AssertionSuccess();
    }

    DevServiceFixture dev;
    AppUnderTest app;
    LogWatch logs;
};

} // namespace test
