// A keyring that stops answering (a hung daemon, an unlock prompt nobody answers): every operation
// ends with the time limit and an error naming the Secret Service. The test stops its own private
// keyring daemon for a while and sets a short limit instead of the two minutes.

#include "RunTask.h"
#include "platform/PlatformException.h"
#include "platform/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <signal.h>

using test::runTask;
using namespace std::chrono_literals;

namespace {

// Holds the keyring daemon of this test's private session stopped while it lives.
class StoppedKeyring {
public:
    explicit StoppedKeyring(pid_t pid)
        : m_pid(pid) {
        m_stopped = ::kill(m_pid, SIGSTOP) == 0;
    }
    ~StoppedKeyring() {
        if (m_stopped) {
            ::kill(m_pid, SIGCONT);
        }
    }
    StoppedKeyring(const StoppedKeyring&) = delete;
    StoppedKeyring& operator=(const StoppedKeyring&) = delete;

    bool stopped() const { return m_stopped; }

private:
    pid_t m_pid;
    bool m_stopped = false;
};

template <typename T>
void expectTimeout(QCoro::Task<T> task, const char* action) {
    SCOPED_TRACE(action);
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(std::move(task), 60s);
        ADD_FAILURE() << "expected a PlatformException";
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), SecretStore::timeoutCode) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("Secret Service"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("stored-secret"))) << error.what();
    }
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST(SecretStoreTimeLimitTest, AKeyringThatDoesNotAnswer) {
    EXPECT_EQ(SecretStore::timeLimit(), 2min);
    runTask(SecretStore::write(QStringLiteral("access-token"), QStringLiteral("stored-secret")));
    const auto pid =
        QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(pid.isValid()) << pid.error().message().toStdString();

    SecretStore::setTimeLimit(1500ms);
    {
        const StoppedKeyring stopped(static_cast<pid_t>(pid.value()));
        ASSERT_TRUE(stopped.stopped());
        expectTimeout(SecretStore::read(QStringLiteral("access-token")), "read");
        expectTimeout(SecretStore::write(QStringLiteral("refresh-token"), QStringLiteral("stored-secret")),
                      "write");
        expectTimeout(SecretStore::remove(QStringLiteral("access-token")), "remove");
        expectTimeout(SecretStore::removeAll(), "remove all");
    }
    SecretStore::setTimeLimit(SecretStore::defaultTimeLimit);

    // Answering again, the keyring works as before. (What the daemon still had queued from the
    // abandoned calls may have run meanwhile: the test writes afresh.)
    runTask(SecretStore::write(QStringLiteral("access-token"), QStringLiteral("another-secret")));
    EXPECT_EQ(runTask(SecretStore::read(QStringLiteral("access-token"))), QStringLiteral("another-secret"));
    runTask(SecretStore::removeAll());
}

} // namespace
