// How the service's failures reach the callers of the profile, realm and status requests.

#include "ServiceClientFixture.h"
#include "velumi_api_package/AccountStatus.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/Realm.h"
#include "velumi_api_package/VelumiApiException.h"

#include <chrono>
#include <functional>

using test::runTask;
using namespace std::chrono_literals;

namespace {

using ErrorMappingTest = test::ServiceClientTest;
using devservice::ForcedAnswer;

// Forces chosen answers out of the local service and checks which exception type, text and error
// result the caller of a request receives. The first test signs in once and runs a table of
// answers and calls through one loop, then takes the answers that cannot be decoded one by one.
// The second test rebuilds the client for each session state and lets the first request after init
// renew the token. Throughout, a forced answer has to be in place before the call it is meant for
// starts.
TEST_F(ErrorMappingTest, StatusesAndBrokenAnswers) {
    // The calls below share this one object by reference, so it must outlive their tasks, and the
    // checks after the loop compare it with the stored record.
    PFXProfile device = signInWithDeviceProfile();
    const std::string devicePath = "/api/profile/" + device.serial.toStdString();
    using Call = std::function<QCoro::Task<>()>;
    // The calls are kept as functions, not as started tasks, so that a request begins only when
    // the loop calls it, after its answer has been forced.
    const Call request = []() -> QCoro::Task<> {
        const QString name = QStringLiteral("New");
        co_await PFXProfile::requestProfile(Api::instance(), name);
    };
    const Call list = []() -> QCoro::Task<> { co_await Profile::getUserProfiles(Api::instance()); };
    // Unlike the lambdas around them, these two are no coroutines: they hand on the task of the
    // member function, so their capture is needed only during the call itself.
    const Call rename = [&device]() { return device.setName(Api::instance(), QStringLiteral("Renamed")); };
    const Call revoke = [&device]() { return device.revoke(Api::instance()); };
    const Call realm = []() -> QCoro::Task<> { co_await Realm::getRealmSettings(Api::instance()); };
    const Call status = []() -> QCoro::Task<> {
        co_await AccountStatus::getUserAccountStatus(Api::instance());
    };

    struct Case {
        const char* name;
        ForcedAnswer answer;
        Call call;
        ExceptionType type;
        const char* description; // empty: the HTTP client's message, whatever it says
        // Rows that leave this out expect unknown, whether the answer carried an unrecognised
        // sub-id or none. It is compared only where there is an error result.
        ApiErrorSubId subId = ApiErrorSubId::unknown;
    };
    using Kind = ForcedAnswer::Kind;
    // For the profile verbs, the rows with 400, 403, 404 and 409 give clientFailure, while 201,
    // the empty answer and 500 share one unknownFailure text, so that text does not tell the
    // status. The realm and status verbs have no such split: 403 and 503 both end as "was not
    // 200". Both spellings of the profile limit must lead to the same sub-id.
    const Case cases[] = {
        {"restricted account",
         {.path = "/api/profile/*", .kind = Kind::status, .status = 403, .errorSubId = "account_status_bad"},
         request,
         ExceptionType::clientFailure,
         "requestProfile (PFX) client failure",
         ApiErrorSubId::accountStatusBad},
        {"profile limit",
         {.path = "/api/profile/*",
          .kind = Kind::status,
          .status = 403,
          .errorSubId = "profile_count_limited"},
         request,
         ExceptionType::clientFailure,
         "requestProfile (PFX) client failure",
         ApiErrorSubId::profileCountLimited},
        {"profile limit, other spelling",
         {.path = "/api/profile/*", .kind = Kind::status, .status = 400, .errorSubId = "profile_count_limt"},
         request,
         ExceptionType::clientFailure,
         "requestProfile (PFX) client failure",
         ApiErrorSubId::profileCountLimited},
        {"other sub-id",
         {.path = "/api/profile", .kind = Kind::status, .status = 404, .errorSubId = "something_else"},
         list,
         ExceptionType::clientFailure,
         "getUserProfiles client failure"},
        {"no sub-id",
         {.path = devicePath, .kind = Kind::status, .status = 409},
         rename,
         ExceptionType::clientFailure,
         "setName client failure"},
        {"204",
         {.path = "/api/profile", .kind = Kind::empty},
         list,
         ExceptionType::unknownFailure,
         "getUserProfiles status code >=500, possible server failure"},
        {"500",
         {.path = devicePath, .kind = Kind::status, .status = 500},
         revoke,
         ExceptionType::unknownFailure,
         "revoke status code >=500, possible server failure"},
        {"201",
         {.path = devicePath, .kind = Kind::status, .status = 201, .body = "{}"},
         rename,
         ExceptionType::unknownFailure,
         "setName status code >=500, possible server failure"},
        {"403 on the realm",
         {.path = "/api/realm", .kind = Kind::status, .status = 403},
         realm,
         ExceptionType::unknownFailure,
         "getRealmSettings status code was not 200"},
        {"503 on the status",
         {.path = "/api/user/status", .kind = Kind::status, .status = 503},
         status,
         ExceptionType::unknownFailure,
         "getUserAccountStatus status code was not 200"},
        {"dropped connection",
         {.path = "/api/realm", .kind = Kind::drop},
         realm,
         ExceptionType::internetFailure,
         ""},
        {"dropped connection on a rename",
         {.path = devicePath, .kind = Kind::drop},
         rename,
         ExceptionType::internetFailure,
         ""},
    };
    // All rows work on the same session and profile, so each call has to fail without changing
    // either, or the rows after it would start from another state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service().forceNext(c.answer);
        const auto error = failureOf<VelumiApiException>(c.call());
        EXPECT_EQ(error.type(), c.type);
        // An empty string begins with its terminating zero, so this is false for the rows that
        // accept any non-empty text.
        if (*c.description) {
            EXPECT_EQ(error.description().toStdString(), c.description);
        } else {
            EXPECT_FALSE(error.description().isEmpty());
        }
        // The error result is present exactly for clientFailure: the 409 row must have one, the
        // 500 row must not.
        EXPECT_EQ(error.errorResult().has_value(), c.type == ExceptionType::clientFailure);
        if (error.errorResult()) {
            EXPECT_EQ(error.errorResult()->errorSubId, c.subId);
            // The code is the HTTP status itself: the row with 400 and "profile_count_limt" gives
            // code 400 next to profileCountLimited.
            EXPECT_EQ(error.errorResult()->code, c.answer.status);
        }
        // Several rows use the same path, so an answer left over from one row could be given to
        // the next.
        service().clearForcedAnswers();
    }

    // Nothing changed locally: the failed rename kept the name, the failed revocation the record.
    EXPECT_EQ(device.name, QStringLiteral("Test device"));
    EXPECT_EQ(runTask(api().getLocalUserPFXProfile()), device);

    // Answers that cannot be decoded pass on as decoding errors.
    service().forceNext({.path = "/api/profile", .kind = Kind::garbage});
    EXPECT_THROW(runTask(list()), FormatError);
    // The status is 200 and the body is valid JSON, so this failure comes from reading the fields,
    // not from the status check or the parser.
    service().forceNext(
        {.path = "/api/realm",
         .kind = Kind::status,
         .status = 200,
         .body =
             R"({"data":{"realmName":"r","displayName":"d","logoURI":null,"maxProfiles":1,"maxValid":1}})"});
    EXPECT_THROW(runTask(realm()), FormatError);
    // The body of a client error is decoded as well. When that fails, the caller gets FormatError
    // in place of a VelumiApiException with clientFailure.
    service().forceNext(
        {.path = "/api/profile/*", .kind = Kind::status, .status = 422, .body = R"({"error":"x"})"});
    EXPECT_THROW(runTask(request()), FormatError);
    // The method limits the forced answer to GET, the request that update sends to this path.
    service().forceNext({.path = devicePath,
                         .method = "GET",
                         .kind = Kind::status,
                         .status = 200,
                         .body = R"({"data":{"name":"n"}})"});
    EXPECT_THROW(runTask(device.update(Api::instance())), FormatError);
    // The incomplete answer carried the name "n"; none of it may have reached the stored record.
    EXPECT_EQ(runTask(api().getLocalUserPFXProfile()), device);
}

// In each section init returns false, so the renewal is left to the request that follows it.
TEST_F(ErrorMappingTest, TokenRenewalInsideTheVerbs) {
    // The stored device certificate renews the token of a request.
    signInWithDeviceProfile();
    const auto deviceRecord = stored(SecretStoreKeys::userProfile);
    resetClient();
    removeTokens();
    // With the record in place, init would sign in with the certificate itself and leave the
    // request nothing to renew.
    remove(SecretStoreKeys::userProfile);
    EXPECT_FALSE(init());
    // Put back only after init, so the request has to find the record in the store at the moment
    // it needs a token.
    store(SecretStoreKeys::userProfile, *deviceRecord);
    service().clearRequests();
    EXPECT_EQ(runTask(Profile::getUserProfiles(Api::instance())).size(), 1);
    ASSERT_EQ(requests("auth").size(), 1u);
    EXPECT_NE(requests("auth")[0].body.find("grant_type=client_certificate"), std::string::npos);
    // Otherwise the next section could still renew with the certificate.
    remove(SecretStoreKeys::userProfile);

    // An expired session with nothing to renew it: no request reaches the API server.
    resetClient();
    storeTokens(service().mintTokens({.access = -60s, .refresh = -60s, .id = -60s}));
    EXPECT_FALSE(init());
    service().clearRequests();
    auto error = failureOf<VelumiApiException>(Realm::getRealmSettings(Api::instance()));
    EXPECT_EQ(error.type(), ExceptionType::authenticationFailure);
    EXPECT_EQ(error.description(),
              QStringLiteral("getAccessToken finished without being able to renew the access token"));
    // Stricter than the API server alone: the expired refresh token is not sent to the token
    // endpoint either.
    EXPECT_TRUE(service().requests().empty());

    // A usable refresh token (init's own refresh was refused) renews the token before the request.
    resetClient();
    storeTokens(service().mintTokens({.access = -60s}));
    // Init's own refresh uses up this answer, so the later renewal gets the service's normal one.
    service().forceNext({.path = "/oauth/token", .kind = ForcedAnswer::Kind::status, .status = 503});
    EXPECT_FALSE(init());
    EXPECT_EQ(api().accessToken(), std::nullopt);
    service().clearRequests();
    EXPECT_FALSE(runTask(AccountStatus::getUserAccountStatus(Api::instance())).restricted);
    ASSERT_EQ(requests("auth").size(), 1u);
    EXPECT_NE(requests("auth")[0].body.find("grant_type=refresh_token"), std::string::npos);
    // One request means that the renewal came first; the expired token was not tried on the API.
    EXPECT_EQ(requests("api").size(), 1u);

    // A transport failure of that renewal becomes internetFailure.
    resetClient();
    storeTokens(service().mintTokens({.access = -60s}));
    service().forceNext({.path = "/oauth/token", .kind = ForcedAnswer::Kind::status, .status = 503});
    EXPECT_FALSE(init());
    // Forced only after init, whose refresh would otherwise have met the dropped connection.
    service().forceNext({.path = "/oauth/token", .kind = ForcedAnswer::Kind::drop});
    error = failureOf<VelumiApiException>(Realm::getRealmSettings(Api::instance()));
    EXPECT_EQ(error.type(), ExceptionType::internetFailure);
    EXPECT_FALSE(error.description().isEmpty());
}

} // namespace
