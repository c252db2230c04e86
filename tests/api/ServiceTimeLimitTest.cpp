// Every request to the service ends within the request time limit, whatever the service does with it:
// answers late, cuts the connection after the headers, or closes it before a byte. The tests set a
// short limit at run time; the service holds its late answers much longer than that.

#include "ServiceClientFixture.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_api_package/src/HttpTransportError.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>

using test::runTask;
using namespace std::chrono_literals;

namespace {

using TimeLimitTest = test::ServiceClientTest;
using devservice::ForcedAnswer;
using Kind = ForcedAnswer::Kind;

// Short, so that the cases do not wait for nothing, yet long enough for a TLS handshake and an answer
// on a loaded machine in the sanitizer build (the requests that must succeed run under it too).
constexpr auto limit = 750ms;
// Long enough that a request which waited for the answer cannot pass for one that hit the limit.
constexpr auto held = 4s;
constexpr auto endedEarly = held - 1s;

// The failures the service can force on a path: a late answer, a broken one, none at all. Closed
// connections are closed again when the client resends the request.
std::vector<std::pair<const char*, ForcedAnswer>> failuresOn(const std::string& path) {
    return {
        {"late answer",
         {.path = path,
          .kind = Kind::delay,
          .delay = std::chrono::duration_cast<std::chrono::milliseconds>(held)}},
        {"dropped after the headers", {.path = path, .kind = Kind::drop}},
        {"closed before the answer", {.path = path, .kind = Kind::close, .times = 10}},
    };
}

TEST_F(TimeLimitTest, ProfileRequestsAndTheLogoEndWithinTheLimit) {
    PFXProfile device = signInWithDeviceProfile();
    api().httpClient().setRequestTimeout(limit);

    using Call = std::function<QCoro::Task<>()>;
    const Call list = []() -> QCoro::Task<> { co_await Profile::getUserProfiles(Api::instance()); };
    const Call install = []() -> QCoro::Task<> {
        const QString name = QStringLiteral("New");
        co_await PFXProfile::requestProfile(Api::instance(), name);
    };
    const Call update = [&device]() { return device.update(Api::instance()); };
    struct Path {
        const char* name;
        std::string path;
        Call call;
    };
    const Path paths[] = {
        {"profile list", "/api/profile", list},
        {"install", "/api/profile/New", install},
        {"update", "/api/profile/" + device.serial.toStdString(), update},
    };
    for (const auto& path : paths) {
        for (const auto& [failure, answer] : failuresOn(path.path)) {
            SCOPED_TRACE(std::string(path.name) + ", " + failure);
            service().forceNext(answer);
            QElapsedTimer clock;
            clock.start();
            const auto error = failureOf<VelumiApiException>(path.call());
            EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(endedEarly).count());
            EXPECT_EQ(error.type(), ExceptionType::internetFailure);
            EXPECT_FALSE(error.description().isEmpty());
            service().clearForcedAnswers();
        }
    }

    // The logo travels through the same client and the same limit.
    QUrl logo = apiUri();
    logo.setPath(QStringLiteral("/api/static/realm-logo.png"));
    for (const auto& [failure, answer] : failuresOn("/api/static/realm-logo.png")) {
        SCOPED_TRACE(std::string("logo, ") + failure);
        service().forceNext(answer);
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(runTask(api().httpClient().sendForBytes("GET", logo)), HttpTransportError);
        EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(endedEarly).count());
        service().clearForcedAnswers();
    }

    // A late answer names the limit; nothing is retried, and the client works on afterwards.
    service().forceNext(failuresOn("/api/profile")[0].second);
    const auto late = failureOf<VelumiApiException>(list());
    EXPECT_TRUE(late.description().contains(QStringLiteral("within 0.75 s")))
        << late.description().toStdString();
    service().clearForcedAnswers();
    EXPECT_EQ(runTask(Profile::getUserProfiles(Api::instance())).size(), 1);
    EXPECT_EQ(runTask(api().getLocalUserPFXProfile()), device);
}

TEST_F(TimeLimitTest, RestoreEndsWithinTheLimit) {
    // A stored session whose access token expired: the restore renews it with the refresh token.
    for (const auto& [failure, answer] : failuresOn("/oauth/token")) {
        SCOPED_TRACE(failure);
        resetClient();
        storeTokens(service().mintTokens({.access = -60s}));
        api().httpClient().setRequestTimeout(limit);
        service().forceNext(answer);
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(init(), HttpTransportError);
        EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(endedEarly).count());
        EXPECT_EQ(api().accessToken(), std::nullopt);
        service().clearForcedAnswers();
    }

    // The same restore without the failure completes.
    resetClient();
    api().httpClient().setRequestTimeout(limit);
    EXPECT_TRUE(init());
}

TEST_F(TimeLimitTest, TheBuildLimitIsTheDefault) {
    EXPECT_EQ(api().httpClient().requestTimeout(), HttpClient::buildRequestTimeout());
    EXPECT_GT(HttpClient::buildRequestTimeout(), 0ms);
}

} // namespace
