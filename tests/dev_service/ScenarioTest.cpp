// Scenario settings, forced answers, the request log, legacy "cert" records and the control interface.

#include "BuildConfig.h"
#include "DevServiceTestSupport.h"
#include "dev_service/Encoding.h"
#include "dev_service/Pki.h"

#include <QDateTime>
#include <chrono>
#include <openssl/provider.h>

using namespace devtest;
using devservice::ForcedAnswer;

namespace {

// Changes how the running service behaves, by setScenario, forceNext or requests to the control
// interface, and checks what an HTTP client then gets. Tests that call setScenario take a copy of
// the current scenario, change it and set it back, so the other settings keep their values. A
// forced answer waits for a request with its path and is used up by it, so it has to be queued
// right before the request it is meant for. The fixture's m_token authorizes the API calls, and
// postProfile is the request that several tests want accepted or refused.
constexpr const char* profileBody =
    R"({"format":"pkcs12","deviceType":"Linux","allowAuth":true,"sendRadiusCA":true})";

class ScenarioTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Minted before a test changes the scenario, so the token has the lifetimes that the
        // service starts with.
        m_token = m_service->mintTokens().accessToken;
    }

    // The result is empty if no answer came, so callers check it before they read the status or
    // body.
    httplib::Result postProfile() {
        auto api = apiClient();
        return api.Post("/api/profile/device", bearer(m_token), profileBody, "application/json");
    }

    // The answer must hold a JSON object, otherwise this throws. An object without the member
    // gives "", which then shows up as a plain mismatch.
    std::string subIdOf(const httplib::Result& answer) {
        return nlohmann::json::parse(answer->body).value("error_sub_id", "");
    }

    std::string m_token;
};

TEST_F(ScenarioTest, RestrictedAccount) {
    auto scenario = m_service->scenario();
    scenario.accountRestricted = true;
    m_service->setScenario(scenario);
    auto api = apiClient();
    const auto status = api.Get("/api/user/status", bearer(m_token));
    ASSERT_TRUE(status);
    // True stands for a restricted account; an account in good standing gets {"data":false}.
    EXPECT_EQ(nlohmann::json::parse(status->body)["data"], true);
    const auto refused = postProfile();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(subIdOf(refused), "account_status_bad");
}

TEST_F(ScenarioTest, ProfileLimitWithEitherSubIdentifier) {
    using devservice::ProfileLimit;
    // The service can send either of two spellings of the identifier, and the client has to cope
    // with both. Each setting refuses the request outright, without any profile having been
    // accepted in this test.
    for (const auto& [limit, text] : {std::pair{ProfileLimit::profileCountLimited, "profile_count_limited"},
                                      std::pair{ProfileLimit::profileCountLimt, "profile_count_limt"}}) {
        auto scenario = m_service->scenario();
        scenario.profileLimit = limit;
        m_service->setScenario(scenario);
        const auto refused = postProfile();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
        EXPECT_EQ(subIdOf(refused), text);
    }

    // The realm's own limit holds as well.
    auto scenario = m_service->scenario();
    // Without this the setting left by the last round of the loop would refuse the very first
    // request below.
    scenario.profileLimit = ProfileLimit::off;
    scenario.maxProfiles = 2;
    m_service->setScenario(scenario);
    // With a limit of 2 both requests pass only if the refused ones above left no profile behind;
    // the third is then one too many.
    for (int i = 0; i < 2; ++i) {
        const auto accepted = postProfile();
        ASSERT_TRUE(accepted);
        EXPECT_EQ(accepted->status, 200);
    }
    const auto refused = postProfile();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(subIdOf(refused), "profile_count_limited");
}

TEST_F(ScenarioTest, EmptyLogoUri) {
    auto scenario = m_service->scenario();
    scenario.emptyLogoUri = true;
    m_service->setScenario(scenario);
    auto api = apiClient();
    const auto realm = api.Get("/api/realm", bearer(m_token));
    ASSERT_TRUE(realm);
    // The member has to be there with an empty string: a missing one would read as null, which is
    // not equal to "".
    EXPECT_EQ(nlohmann::json::parse(realm->body)["data"]["logoURI"], "");
}

TEST_F(ScenarioTest, ForcedAnswers) {
    auto api = apiClient();
    const auto get = [&](const std::string& path) { return api.Get(path, bearer(m_token)); };

    // A status, once, then the usual answer again.
    m_service->forceNext({.path = "/api/profile", .kind = ForcedAnswer::Kind::status, .status = 500});
    auto answer = get("/api/profile");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    // The same request again gets the usual answer, so a forced answer without a count holds for
    // one request.
    answer = get("/api/profile");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    // A 4xx carries the error body with the sub-identifier asked for; a body may be given outright.
    m_service->forceNext(
        {.path = "/api/profile/*", .kind = ForcedAnswer::Kind::status, .status = 409, .errorSubId = "odd"});
    // postProfile asks for /api/profile/device, which the pattern's trailing star covers.
    answer = postProfile();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 409);
    EXPECT_EQ(subIdOf(answer), "odd");
    m_service->forceNext(
        {.path = "/api/realm", .kind = ForcedAnswer::Kind::status, .status = 403, .body = "{}"});
    answer = get("/api/realm");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403);
    // The given body replaces the usual error body, so the client sees a 403 without any
    // sub-identifier.
    EXPECT_EQ(answer->body, "{}");

    m_service->forceNext({.path = "/api/realm", .kind = ForcedAnswer::Kind::empty});
    answer = get("/api/realm");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    EXPECT_TRUE(answer->body.empty());

    m_service->forceNext({.path = "/api/user/status", .kind = ForcedAnswer::Kind::garbage});
    answer = get("/api/user/status");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Parsing with exceptions switched off gives a discarded value for invalid JSON. The status is
    // still 200, so only the body tells the client that something is wrong.
    EXPECT_TRUE(nlohmann::json::parse(answer->body, nullptr, false).is_discarded());

    // Only the method asked for, as many times as asked for.
    m_service->forceNext({.path = "/api/realm",
                          .method = "DELETE",
                          .kind = ForcedAnswer::Kind::status,
                          .status = 418,
                          .times = 2});
    // The GET has the right path but the wrong method. It passes untouched and uses up neither of
    // the two answers, as the loop after it shows.
    answer = get("/api/realm");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    for (int i = 0; i < 2; ++i) {
        answer = api.Delete("/api/realm", bearer(m_token));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 418);
    }
    // Both forced answers are spent, so the service's own reply to DELETE on this path comes
    // through.
    answer = api.Delete("/api/realm", bearer(m_token));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 405);

    // The sign-in server obeys too.
    m_service->forceNext({.path = "/oauth/token", .kind = ForcedAnswer::Kind::status, .status = 503});
    // The form has no refresh_token field, but the forced 503 takes the place of whatever the
    // endpoint would say about that.
    answer = tokenRequest({{"grant_type", "refresh_token"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
}

TEST_F(ScenarioTest, DelayedAndDroppedAnswers) {
    auto api = apiClient();
    m_service->forceNext(
        {.path = "/api/realm", .kind = ForcedAnswer::Kind::delay, .delay = std::chrono::milliseconds(400)});
    // Taken before the request is sent, so the measured time includes the whole delay. Only a
    // lower bound is checked, which a slow machine cannot break, and steady_clock ignores changes
    // of the system time.
    const auto start = std::chrono::steady_clock::now();
    auto answer = api.Get("/api/realm", bearer(m_token));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));

    // Cut after the headers, or closed before any answer: either way no answer reaches the client.
    for (const auto kind : {ForcedAnswer::Kind::drop, ForcedAnswer::Kind::close}) {
        m_service->forceNext({.path = "/api/realm", .kind = kind});
        answer = api.Get("/api/realm", bearer(m_token));
        // The result converts to false when no complete answer was received; the status is printed
        // only if one came after all.
        EXPECT_FALSE(answer) << "status " << (answer ? answer->status : 0);
        // The same client object works again at once, since the forced answer was spent on the
        // failed request.
        answer = api.Get("/api/realm", bearer(m_token));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
}

TEST_F(ScenarioTest, RequestLogKeepsWhatWasSent) {
    // Drops whatever was logged so far, because the test counts on finding exactly two entries.
    m_service->clearRequests();
    auto api = apiClient();
    ASSERT_TRUE(api.Post("/api/profile/My%20PC%2F%C3%A4", bearer(m_token), profileBody,
                         "application/json; charset=utf-8"));
    ASSERT_TRUE(api.Get("/api/realm?x=1", bearer(m_token)));
    const auto requests = m_service->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].listener, "api");
    EXPECT_EQ(requests[0].method, "POST");
    // The path is kept as it was sent. Decoding would turn %2F into a slash and make one segment
    // look like two.
    EXPECT_EQ(requests[0].path, "/api/profile/My%20PC%2F%C3%A4");
    EXPECT_EQ(requests[0].body, profileBody);
    // Header names are looked up without regard to case, here once in lower and once in upper
    // case.
    EXPECT_EQ(requests[0].header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[0].header("AUTHORIZATION"), "Bearer " + m_token);
    // The target includes the query, while the path ends before the question mark.
    EXPECT_EQ(requests[1].target, "/api/realm?x=1");
    EXPECT_EQ(requests[1].path, "/api/realm");
    // The client sent no such header; one added on the server's side would be found here.
    EXPECT_FALSE(requests[1].header("REMOTE_ADDR"));
}

TEST_F(ScenarioTest, LegacyCertRecord) {
    const auto record = nlohmann::json::parse(m_service->makeLegacyCertRecord());
    ASSERT_EQ(record.size(), 3u);
    const auto identity = record.at("identity").get<std::string>();
    const auto serial = identity.substr(0, identity.find('@'));
    EXPECT_EQ(identity, serial + "@university.example");

    // "ca": the RADIUS CA's DER body without marker lines.
    const auto ca =
        devservice::certificateFromDer(devservice::base64Decode(record.at("ca").get<std::string>()).value());
    EXPECT_EQ(pemOf(ca.get()), m_service->radiusCaPem());

    // "client_cert": a bundle that needs the legacy provider and the legacy password.
    const auto bundle = devservice::base64Decode(record.at("client_cert").get<std::string>()).value();
    // This has to come before the providers are loaded: they stay loaded for the rest of the
    // process, and the bundle would open from then on.
    EXPECT_FALSE(openPkcs12(bundle, BuildConfig::legacyBundlePassword).key)
        << "opened without the legacy provider";
    static const OsslProviderPtr legacy(OSSL_PROVIDER_load(nullptr, "legacy"));
    // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself, so
    // it has to be named as well.
    static const OsslProviderPtr standard(OSSL_PROVIDER_load(nullptr, "default"));
    ASSERT_TRUE(legacy && standard);
    // The legacy provider is there now, so this failure is due to the password alone.
    EXPECT_FALSE(openPkcs12(bundle, "wrong").key);
    const auto device = openPkcs12(bundle, BuildConfig::legacyBundlePassword);
    ASSERT_TRUE(device.key && device.certificate);
    EXPECT_EQ(devservice::serialHexOf(device.certificate.get()), serial);

    // The service knows the profile: it is listed and its certificate signs in.
    auto api = apiClient();
    const auto list = api.Get("/api/profile", bearer(m_token));
    ASSERT_TRUE(list);
    EXPECT_EQ(nlohmann::json::parse(list->body)["data"][0]["serial"], serial);
    const auto grant = tokenRequest(
        {{"grant_type", "client_certificate"},
         {"client_id", "264187013378512384.velumi.auth"},
         {"client_certificate", certificateBody(device.certificate.get())},
         {"scope",
          "openid offline_access profile.create profile.delete profile.read profile.modify realm.read"}});
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->status, 200) << grant->body;
}

// New profiles are valid for the days set; zero or fewer give a profile that has already expired.
TEST_F(ScenarioTest, ProfileValidityDays) {
    auto control = controlClient();
    // 10 and 1 end in the future, 0 ends at the moment of creation and -1 a day before it.
    for (const int days : {10, 1, 0, -1}) {
        SCOPED_TRACE(days);
        const auto body = R"({"profileValidityDays":)" + std::to_string(days) + "}";
        auto answer = control.Put("/control/scenario", body, "application/json");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        EXPECT_EQ(m_service->scenario().profileValidityDays, days);

        const auto issued = postProfile();
        ASSERT_TRUE(issued);
        // Even a profile that has already expired is issued with 200; the client has to notice the
        // dates itself.
        ASSERT_EQ(issued->status, 200) << issued->body;
        const auto data = nlohmann::json::parse(issued->body).at("data");
        const auto created = QDateTime::fromString(
            QString::fromStdString(data.at("creationTime").get<std::string>()), Qt::ISODate);
        const auto expires = QDateTime::fromString(
            QString::fromStdString(data.at("expirationTime").get<std::string>()), Qt::ISODate);
        ASSERT_TRUE(created.isValid() && expires.isValid());
        // 10 days are 864000 seconds and -1 day is -86400. Five seconds are allowed between the
        // two times.
        EXPECT_NEAR(created.secsTo(expires), days * 86400LL, 5);
        EXPECT_EQ(expires < QDateTime::currentDateTimeUtc(), days <= 0);
    }
}

TEST_F(ScenarioTest, ControlInterface) {
    auto control = controlClient();
    // Only two settings are sent. A negative lifetime is accepted, which gives tokens that have
    // expired when they are issued.
    auto answer = control.Put("/control/scenario", R"({"accountRestricted":true,"accessTokenLifetime":-5})",
                              "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    EXPECT_TRUE(m_service->scenario().accountRestricted);
    EXPECT_EQ(m_service->scenario().tokenLifetimes.access, std::chrono::seconds(-5));

    // Each body has one fault and must be answered with 400, whether the name, the type or the
    // range is wrong.
    for (const auto& [name, body] : std::vector<std::pair<const char*, std::string>>{
             {"unknown setting", R"({"nonsense":1})"},
             {"wrong type", R"({"accountRestricted":"yes"})"},
             {"bad sub-identifier", R"({"profileLimit":"many"})"},
             {"bad key length", R"({"certificateGrantKeyBytes":20})"},
             {"validity not a number", R"({"profileValidityDays":"10"})"},
             {"validity out of range", R"({"profileValidityDays":100000})"},
             {"start in the past", R"({"profileStartDays":-1})"}}) {
        SCOPED_TRACE(name);
        answer = control.Put("/control/scenario", body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
    }

    // The lifetime in this request takes the place of the scenario's -5, so the token below is not
    // expired when it is used.
    answer = control.Post("/control/tokens", R"({"accessTokenLifetime":100})", "application/json");
    ASSERT_TRUE(answer);
    const auto tokens = nlohmann::json::parse(answer->body);
    const auto claims = jwtPayload(tokens.at("access_token"));
    EXPECT_EQ(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 100);
    EXPECT_TRUE(tokens.contains("refresh_token") && tokens.contains("id_token"));

    answer = control.Post("/control/force", R"({"path":"/api/realm","kind":"status","status":502})",
                          "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    auto api = apiClient();
    answer = api.Get("/api/realm", bearer(tokens["access_token"]));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 502);

    answer = control.Post("/control/legacy-cert", R"({"name":"Old laptop"})", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(nlohmann::json::parse(answer->body).contains("client_cert"));
    answer = control.Get("/control/profiles");
    ASSERT_TRUE(answer);
    EXPECT_EQ(nlohmann::json::parse(answer->body)[0]["name"], "Old laptop");

    answer = control.Get("/control/requests");
    ASSERT_TRUE(answer);
    const auto requests = nlohmann::json::parse(answer->body);
    ASSERT_FALSE(requests.empty());
    // The requests to the control interface since then are not in the log, or the last entry would
    // be one of them.
    EXPECT_EQ(requests.back()["target"], "/api/realm");
    ASSERT_TRUE(control.Delete("/control/requests"));
    EXPECT_TRUE(m_service->requests().empty());

    answer = control.Post("/control/reset", "", "application/json");
    ASSERT_TRUE(answer);
    // The account restriction and the token lifetime set at the start have to be gone again.
    EXPECT_EQ(m_service->scenario(), devservice::Scenario{});

    // Only local tools may steer it.
    answer = control.Get("/control/scenario",
                         {{"Host", "attacker.example:" + std::to_string(m_service->controlPort())}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 403);
    // A web page may post a form to another origin without asking, while JSON needs the browser's
    // preflight first. That is why the content type is checked.
    answer = control.Put("/control/scenario", "accountRestricted=true", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 415);
}

} // namespace
