#pragma once

#include <QProcess>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace test {

// Locks the login collection of the test's private keyring through the Secret Service, as a user's
// screen lock would; without a display no unlock prompt can open.
inline void lockKeyring() {
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {"call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                 "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                 "['/org/freedesktop/secrets/collection/login']"});
    ASSERT_TRUE(gdbus.waitForFinished(10000));
    ASSERT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
}

// Unlocks it again with the test keyring's password, as the user would at the prompt.
inline void unlockKeyring() {
    QProcess unlock;
    unlock.start(qEnvironmentVariable("VELUMI_SOURCE_DIR") + QStringLiteral("/tests/app/unlock_keyring.py"),
                 {QStringLiteral("velumi-test-keyring")});
    ASSERT_TRUE(unlock.waitForFinished(10000));
    ASSERT_EQ(unlock.exitCode(), 0) << unlock.readAllStandardError().toStdString();
}

} // namespace test
