// This program runs without a session bus, so the Secret Service cannot be reached.

#include "RunTask.h"
#include "platform/PlatformException.h"
#include "platform/SecretStore.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using test::runTask;

namespace {

template <typename T>
void expectUnavailable(QCoro::Task<T> task) {
    // The 20 seconds given to runTask only stop a hang; the real demand is the 5 seconds checked
    // at the end.
    QElapsedTimer timer;
    timer.start();
    try {
        runTask(std::move(task), std::chrono::seconds(20));
        // Returns from the function at once, so the time check is skipped when nothing was thrown.
        FAIL() << "expected a PlatformException";
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), SecretStore::unavailableCode);
        EXPECT_TRUE(
            error.message().startsWith(QStringLiteral("The Secret Service (desktop keyring) could not ")))
            << error.what();
        // Matches the value the write below passes in: an error message must not carry the secret.
        EXPECT_FALSE(error.message().contains(QStringLiteral("top-secret"))) << error.what();
    }
    EXPECT_LT(timer.elapsed(), 5000);
}

// The expected text stops before the verb, so one check fits all four operations.
TEST(SecretStoreUnavailableTest, EveryOperationFailsFastNamingTheSecretService) {
    expectUnavailable(SecretStore::read(QStringLiteral("access-token")));
    expectUnavailable(SecretStore::write(QStringLiteral("access-token"), QStringLiteral("top-secret")));
    expectUnavailable(SecretStore::remove(QStringLiteral("access-token")));
    expectUnavailable(SecretStore::removeAll());
}

} // namespace
