// The keyring exists but is locked (and no unlock prompt can be shown): every operation fails at
// once with an error that names the Secret Service, and nothing is reported as missing or removed.

#include "RunTask.h"
#include "SecretToolRunner.h"
#include "TestKeyring.h"
#include "platform/PlatformException.h"
#include "platform/SecretStore.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using test::runTask;

namespace {

template <typename T>
void expectLockedFailure(QCoro::Task<T> task) {
    QElapsedTimer timer;
    timer.start();
    try {
        runTask(std::move(task), std::chrono::seconds(20));
        FAIL() << "expected a PlatformException";
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), SecretStore::lockedCode);
        EXPECT_TRUE(error.message().contains(QStringLiteral("Secret Service"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("stored-secret"))) << error.what();
    }
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(SecretStoreLockedTest, EveryOperationFailsFastAndClearly) {
    runTask(SecretStore::write(QStringLiteral("access-token"), QStringLiteral("stored-secret")));
    test::lockKeyring();

    expectLockedFailure(SecretStore::read(QStringLiteral("access-token")));
    expectLockedFailure(SecretStore::write(QStringLiteral("refresh-token"), QStringLiteral("stored-secret")));
    expectLockedFailure(SecretStore::remove(QStringLiteral("access-token")));
    expectLockedFailure(SecretStore::removeAll());
}

} // namespace
