// A reset ends the session for good: requests held back by the service when the reset comes, and
// keyring writes under way, leave nothing behind once they end, and the next start finds no session.

#include "ServiceClientFixture.h"
#include "platform/PlatformException.h"
#include "velumi_api_package/src/HttpTransportError.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

using test::runTask;
using namespace std::chrono_literals;

namespace {

using ResetTest = test::ServiceClientTest;
using devservice::ForcedAnswer;

// Long enough that the reset comes while the service still holds the answer back.
constexpr auto held = 2s;

// A task left running: its outcome once it ends.
struct Outcome {
    bool done = false;
    std::exception_ptr error;
};

QCoro::Task<> watch(std::function<QCoro::Task<>()> start, std::shared_ptr<Outcome> outcome) {
    try {
        co_await start();
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Runs the event loop until `condition` holds or `timeout` passes; whether it holds.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 60s) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(20ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lets the event loop run for `duration` (the service finishes what it held back meanwhile).
void letRun(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    waitUntil([&] { return clock.elapsed() >= duration.count(); }, duration + 1s);
}

class SessionResetTest : public ResetTest {
protected:
    // What the application's reset does with the client and the keyring.
    void reset() {
        api().resetSession();
        EXPECT_EQ(ProxiedHttpOverrides::current(), nullptr) << "the route is the environment's again";
        runTask(SecretStore::removeAll());
    }

    void expectNoSessionLeft() {
        for (const QString& key : {SecretStoreKeys::accessToken, SecretStoreKeys::refreshToken,
                                   SecretStoreKeys::idToken, SecretStoreKeys::userProfile}) {
            EXPECT_EQ(stored(key), std::nullopt) << key.toStdString();
        }
        EXPECT_EQ(api().accessToken(), std::nullopt);
        EXPECT_EQ(api().refreshToken(), std::nullopt);
        EXPECT_EQ(api().idToken(), std::nullopt);
        // The next start: a fresh client on that keyring.
        resetClient();
        EXPECT_FALSE(init());
        EXPECT_EQ(api().accessToken(), std::nullopt);
    }

    // Starts `request`, waits until the service holds it back, resets, and lets the service answer.
    void resetWhileHeld(const ForcedAnswer& hold, const std::function<QCoro::Task<>()>& request) {
        service().forceNext(hold);
        service().clearRequests();
        auto outcome = std::make_shared<Outcome>();
        auto running = watch(request, outcome);
        const std::string listener = hold.path.rfind("/oauth/", 0) == 0 ? "auth" : "api";
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& received : requests(listener)) {
                if (received.path == hold.path) {
                    return true;
                }
            }
            return false;
        }));
        ASSERT_FALSE(outcome->done);
        reset();
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
        EXPECT_TRUE(outcome->error) << "the held request completed despite the reset";
        letRun(held + 1s); // the service answers meanwhile
        expectNoSessionLeft();
    }
};

TEST_F(SessionResetTest, HeldTokenRenewal) {
    // A session whose access token expired; the refresh token renews it on the next request.
    storeTokens(service().mintTokens({.access = -60s}));
    service().forceNext({.path = "/oauth/token", .kind = ForcedAnswer::Kind::status, .status = 503});
    ASSERT_FALSE(init());
    ASSERT_TRUE(api().refreshToken());
    ASSERT_NE(ProxiedHttpOverrides::current(), nullptr) << "init installs the route of the preferences";
    service().clearForcedAnswers();

    resetWhileHeld({.path = "/oauth/token", .kind = ForcedAnswer::Kind::delay, .delay = held},
                   []() -> QCoro::Task<> { co_await api().getAccessToken(); });
}

TEST_F(SessionResetTest, HeldProfileUpdate) {
    PFXProfile device = signInWithDeviceProfile();
    resetWhileHeld({.path = "/api/profile/" + device.serial.toStdString(),
                    .method = "GET",
                    .kind = ForcedAnswer::Kind::delay,
                    .delay = held},
                   [&device]() { return device.update(Api::instance()); });
}

TEST_F(SessionResetTest, KeyringWritesOfAnEarlierSession) {
    const QString key = SecretStoreKeys::accessToken;
    const QString value = QStringLiteral("eyJhbGciOiJub25lIn0.e30.");

    // Under way when the reset comes: removed again once it lands, and its caller learns why.
    const quint64 before = SecretStore::writeGeneration();
    auto outcome = std::make_shared<Outcome>();
    auto running = watch([&]() { return SecretStore::write(key, value, before); }, outcome);
    ASSERT_FALSE(outcome->done);
    api().resetSession();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    try {
        std::rethrow_exception(outcome->error);
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), SecretStore::resetCode);
    }
    EXPECT_EQ(stored(key), std::nullopt);

    // Started after it: never begins.
    try {
        runTask(SecretStore::write(key, value, before));
        ADD_FAILURE() << "an outdated write was stored";
    } catch (const PlatformException& error) {
        EXPECT_EQ(error.code(), SecretStore::resetCode);
    }
    EXPECT_EQ(stored(key), std::nullopt);

    // The new session writes as usual.
    runTask(SecretStore::write(key, value, SecretStore::writeGeneration()));
    EXPECT_EQ(stored(key), value);
}

TEST_F(SessionResetTest, SignInAfterAReset) {
    signIn();
    reset();
    runTask(api().authenticateUser(window()));
    EXPECT_TRUE(stored(SecretStoreKeys::accessToken));
    resetClient();
    EXPECT_TRUE(init());
}

} // namespace
