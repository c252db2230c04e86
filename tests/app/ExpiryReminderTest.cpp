// The reminder at login (velumi-desktop --check-expiry) against the private keyring and python3-dbusmock's
// notification server on the test's session bus.

#include "velumi_connect_desktop/cli/ExpiryReminder.h"

#include "BuildConfig.h"
#include "ExpiryTestSupport.h"
#include "platform/Preferences.h"
#include "velumi_api_package/Api.h"
#include "velumi_connect_desktop/AppLocalizations.h"

#include <QDBusConnection>
#include <QFile>

using namespace expirytest;

namespace {

// Members are built in declaration order: the notification server starts first, and m_reminder
// comes last because its constructor takes m_preferences and m_notifications. GoogleTest creates a
// new fixture for each test, so every test gets its own server process.
class ExpiryReminderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.started()) << "the notification server did not start";
        // The keyring outlives a single test, so a profile left by an earlier one would change the
        // outcome of the next.
        clearKeyring();
        m_server.clearCalls();
        // An earlier test may have left the reminder switched off in this file. The temporary
        // Preferences object serves just to find the path.
        QFile::remove(Preferences().filePath());
    }

    ExpiryReminder::Outcome check(ExpiryReminder& reminder) {
        return test::runTask(reminder.check(QDateTime::currentDateTime()));
    }

    NotificationServer m_server;
    Preferences m_preferences;
    DesktopNotifications m_notifications{QDBusConnection::sessionBus(),
                                         QString::fromUtf8(BuildConfig::appId)};
    ExpiryReminder m_reminder{Api::instance(), m_preferences, m_notifications,
                              lookupAppLocalizations(QStringLiteral("en")), QTimeZone::systemTimeZone()};
};

TEST_F(ExpiryReminderTest, TenDaysLeftSendsOneNotificationWithTheRenewAction) {
    // Ten days plus ten minutes are left, so ten whole days still remain when the check runs a
    // moment later and the text says "10 days".
    const auto profile = storeProfileExpiringIn(10);
    EXPECT_EQ(check(m_reminder), ExpiryReminder::Outcome::notified);

    const auto calls = m_server.notifyCalls();
    // Asserted rather than expected, because calls.front() on an empty vector would be undefined
    // behaviour. The size check below guards the indexes in the same way.
    ASSERT_EQ(calls.size(), 1u);
    const QVariantList& call = calls.front();
    ASSERT_EQ(call.size(), 8);
    EXPECT_EQ(call.at(2).toString(), QString::fromUtf8(BuildConfig::appId)) << "the icon";
    EXPECT_EQ(call.at(3).toString(), "Your eduroam profile expires in 10 days");
    // Looking for the year alone leaves the date format open. The conversion to local time matters
    // around New Year, when the UTC year can differ from the local one.
    EXPECT_TRUE(
        call.at(4).toString().contains(QString::number(profile.expirationTime.toLocalTime().date().year())));
    // Actions travel as pairs of key and label. The key "renew" is what ActionInvoked carries back
    // when the button is pressed.
    EXPECT_EQ(call.at(5).toStringList(), (QStringList{"renew", "Renew now"}));
    // The nested map arrives as a still marshalled QDBusArgument inside the variant, so it needs
    // qdbus_cast; toMap() would give an empty map.
    const auto hints = qdbus_cast<QVariantMap>(call.at(6));
    EXPECT_EQ(hints.value("desktop-entry").toString(), QString::fromUtf8(BuildConfig::appId));
    EXPECT_TRUE(m_reminder.notificationId().has_value());
}

TEST_F(ExpiryReminderTest, ExpiredProfileIsNotified) {
    storeProfileExpiringIn(-1);
    EXPECT_EQ(check(m_reminder), ExpiryReminder::Outcome::notified);
    const auto calls = m_server.notifyCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().at(3).toString(), "Your eduroam profile has expired");
}

TEST_F(ExpiryReminderTest, NothingIsSentWhenNotDueSwitchedOffOrWithoutProfile) {
    storeProfileExpiringIn(20);
    EXPECT_EQ(check(m_reminder), ExpiryReminder::Outcome::notDue);

    // This replaces the record with 20 days left by one that is due, so only the switch can hold
    // the reminder back.
    storeProfileExpiringIn(10);
    m_preferences.setBool(Preferences::expiryReminder, false);
    EXPECT_EQ(check(m_reminder), ExpiryReminder::Outcome::switchedOff);
    // Switched on again so that the next outcome comes from the empty keyring and not from the
    // setting.
    m_preferences.setBool(Preferences::expiryReminder, true);

    clearKeyring();
    EXPECT_EQ(check(m_reminder), ExpiryReminder::Outcome::noProfile);

    // The calls are not cleared between the three checks, so this covers all of them.
    EXPECT_TRUE(m_server.notifyCalls().empty());
    EXPECT_FALSE(m_reminder.notificationId());
}

TEST_F(ExpiryReminderTest, RenewNowIsReportedAndClosingIsNot) {
    storeProfileExpiringIn(3);
    ASSERT_EQ(check(m_reminder), ExpiryReminder::Outcome::notified);
    const quint32 id = m_reminder.notificationId().value();

    // Another notification's action and the wrong action do not count; then "Renew now".
    QTimer::singleShot(100, [&] {
        // The lambda fires while waitForRenewal below runs its event loop, which is why it is
        // scheduled before that blocking call.
        m_server.emitSignal("ActionInvoked", "us", {id + 100, QStringLiteral("renew")});
        m_server.emitSignal("ActionInvoked", "us", {id, QStringLiteral("default-ish")});
        m_server.emitSignal("ActionInvoked", "us", {id, QStringLiteral("renew")});
    });
    EXPECT_TRUE(m_reminder.waitForRenewal(std::chrono::seconds(60)));

    // The second argument is the reason for closing; 2 means dismissed by the user in the desktop
    // notifications specification.
    QTimer::singleShot(100, [&] { m_server.emitSignal("NotificationClosed", "uu", {id, 2u}); });
    EXPECT_FALSE(m_reminder.waitForRenewal(std::chrono::seconds(60)));
}

// The program itself: no window, exit status 0 in every case, one notification when due.
TEST_F(ExpiryReminderTest, TheProgramExitsZeroAndNotifiesWhenDue) {
    auto run = runApp({"--check-expiry"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(m_server.notifyCalls().empty()) << "no keyring item, no notification";

    storeProfileExpiringIn(20);
    run = runApp({"--check-expiry"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(m_server.notifyCalls().empty());

    // Due: it waits for the user; closing the notification ends it.
    storeProfileExpiringIn(10);
    QProcess process;
    process.start(executable(), {"--check-expiry"});
    // runApp would block here until the program ends, and the program ends only after the signal
    // below. The test therefore starts the process itself and waits for the Notify call.
    ASSERT_TRUE(
        test::waitUntil([&] { return m_server.notifyCalls().size() == 1; }, std::chrono::seconds(60)));
    EXPECT_EQ(m_server.notifyCalls().front().at(5).toStringList(), (QStringList{"renew", "Renew now"}));
    // The literal id 1 fits because this test's server process is new and the two earlier runs
    // sent no notification.
    m_server.emitSignal("NotificationClosed", "uu", {1u, 2u});
    ASSERT_TRUE(
        test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    EXPECT_EQ(process.exitCode(), 0);
    // Without this, the Notify call of the run above would still be counted in the last check.
    m_server.clearCalls();

    // Switched off: nothing.
    m_preferences.setBool(Preferences::expiryReminder, false);
    // The profile with ten days left is still stored, so the missing notification is due to the
    // switch alone.
    run = runApp({"--check-expiry"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(m_server.notifyCalls().empty());
}

TEST_F(ExpiryReminderTest, ABrokenKeyringIsLoggedAndTheExitStatusIsZero) {
    auto environment = QProcessEnvironment::systemEnvironment();
    // Only the child gets this bus address. The test and its notification server stay on the real
    // session bus.
    environment.insert("DBUS_SESSION_BUS_ADDRESS",
                       "unix:path=" + qEnvironmentVariable("VELUMI_TEST_ROOT") + "/nothing");
    const auto run = runApp({"--check-expiry"}, environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains("The expiry reminder could not check the profile")) << run.out.toStdString();
}

} // namespace
