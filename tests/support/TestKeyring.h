#pragma once

#include <QProcess>
#include <QStringList>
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

} // namespace test
