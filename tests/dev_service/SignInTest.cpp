// The sign-in server: the authorize request, its sign-in page and the token grants of a web sign-in.

#include "DevServiceTestSupport.h"

#include <chrono>
#include <regex>

using namespace devtest;

namespace {

// Plays the client in an OAuth sign-in with PKCE: it sends the authorize request, submits the
// sign-in page, exchanges the code for tokens and refreshes them. signInForCode and
// signInForTokens go through these steps as a whole, while authorizeTarget and tokenRequest let a
// test alter a single request. A code belongs to the challenge of its authorize request, so an
// exchange needs the verifier which that challenge was made from. Several tests reuse one code on
// purpose, and their order of requests decides whether it is still unspent.
constexpr const char* clientId = "264187013378512384.velumi.auth";

class SignInTest : public ServiceTest {};

TEST_F(SignInTest, PkceSignInGivesTokensThatTheApiAccepts) {
    // Fixes the length at 64 characters, inside the 43 to 128 that PKCE allows.
    const auto verifier = std::string(verifier64).substr(0, 64);
    const auto code = signInForCode(verifier);
    ASSERT_FALSE(code.empty());

    // The server hashes this verifier with SHA-256 and compares the result with the challenge from
    // the authorize request. The redirect URI has to be repeated as well.
    const auto answer = tokenRequest({{"grant_type", "authorization_code"},
                                      {"code", code},
                                      {"client_id", clientId},
                                      {"code_verifier", verifier},
                                      {"redirect_uri", "velumi://callback"}});
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
    const auto tokens = nlohmann::json::parse(answer->body);
    // All three tokens can be read as JWTs, the refresh token included, and none may have expired
    // yet.
    for (const char* member : {"access_token", "refresh_token", "id_token"}) {
        ASSERT_TRUE(tokens.contains(member)) << member;
        const auto claims = jwtPayload(tokens[member]);
        // JWT times are seconds since the Unix epoch, so the current time is brought to the same
        // unit.
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        EXPECT_GT(claims.at("exp").get<long long>(), now) << member;
    }
    const auto id = jwtPayload(tokens["id_token"]);
    // The nonce of the authorize request comes back in the ID token, which lets a client tie the
    // token to its own request.
    EXPECT_EQ(id.at("nonce"), "nonce12chars");
    EXPECT_FALSE(id.at("pairwise_id").get<std::string>().empty());

    auto api = apiClient();
    const auto realm = api.Get("/api/realm", bearer(tokens["access_token"]));
    ASSERT_TRUE(realm);
    EXPECT_EQ(realm->status, 200) << realm->body;
    // The ID and refresh tokens are no access tokens.
    for (const char* member : {"id_token", "refresh_token"}) {
        // Both tokens were found unexpired above, so the 401 is due to their kind and not their
        // age.
        const auto refused = api.Get("/api/realm", bearer(tokens[member]));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401) << member;
    }
}

TEST_F(SignInTest, AuthorizeRequestIsCheckedParameterByParameter) {
    struct Case {
        const char* name;
        std::string parameter;
        std::string value; // empty: left out
        std::string error; // empty: answered with an error page instead of a redirect
    };
    // The cases fall into two groups. With a wrong client or redirect URI there is no address that
    // an answer may be sent to, so the user gets an error page. In the others both are right, and
    // the error goes to the client by redirect.
    const std::vector<Case> cases = {
        {"wrong client", "client_id", "999999999999999999.velumi.auth", ""},
        {"no client", "client_id", "", ""},
        {"wrong redirect", "redirect_uri", "velumi://elsewhere", ""},
        {"token response", "response_type", "token", "unsupported_response_type"},
        {"no state", "state", "", "invalid_request"},
        {"no nonce", "nonce", "", "invalid_request"},
        {"fragment mode", "reponse_mode", "fragment", "invalid_request"},
        {"plain challenge", "code_challenge_method", "plain", "invalid_request"},
        {"short challenge", "code_challenge", "abc", "invalid_request"},
        {"unknown scope", "scope", "openid admin", "invalid_scope"},
        {"no openid", "scope", "offline_access profile.read", "invalid_scope"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parameters parameters;
        // Builds the usual request with one change: "no state" leaves that pair out, "token
        // response" puts "token" in place of the usual value. The pairs are copies, so they can be
        // altered freely.
        for (auto [name, value] : authorizeParameters(s256Challenge(verifier64))) {
            // The name must be spelt as authorizeParameters spells it. A name that matches nothing
            // would leave the request valid, and the case would fail with a code instead of an
            // error.
            if (name == c.parameter) {
                if (c.value.empty()) {
                    continue;
                }
                value = c.value;
            }
            parameters.emplace_back(name, value);
        }
        auto client = authClient();
        // The client does not follow redirects by default, so the 302 and its Location can be
        // examined here.
        const auto answer = client.Get(authorizeTarget(parameters));
        ASSERT_TRUE(answer);
        if (c.error.empty()) {
            EXPECT_EQ(answer->status, 400);
            EXPECT_FALSE(answer->has_header("Location"));
            continue;
        }
        ASSERT_EQ(answer->status, 302) << answer->body;
        const auto callback = queryOf(answer->get_header_value("Location"));
        EXPECT_EQ(callback.count("code"), 0u);
        // The map is const, and at() would throw for a missing key. The count check turns that
        // into an empty string and a readable mismatch.
        EXPECT_EQ(callback.count("error") ? callback.at("error") : "", c.error);
        // The state has to come back with errors too, or the client could not match the answer to
        // its request. Only the case that sends none gets none.
        EXPECT_EQ(callback.count("state") ? callback.at("state") : "",
                  c.parameter == "state" ? "" : "state12chars");
    }

    // The correctly spelt "response_mode" is not what the service reads.
    auto parameters = authorizeParameters(s256Challenge(verifier64));
    // Renames the pair in place and keeps its value, so the spelling is the only difference from a
    // valid request.
    for (auto& [name, value] : parameters) {
        if (name == "reponse_mode") {
            name = "response_mode";
        }
    }
    auto client = authClient();
    const auto answer = client.Get(authorizeTarget(parameters));
    ASSERT_TRUE(answer);
    // The service ignores the name it does not know and finds the one it reads missing, which it
    // treats as an error.
    EXPECT_EQ(queryOf(answer->get_header_value("Location"))["error"], "invalid_request");
}

TEST_F(SignInTest, DenialRedirectsWithErrorAndState) {
    const auto target = authorizeTarget(authorizeParameters(s256Challenge(verifier64)));
    // First the user refuses on the page.
    auto callback = signInPage(target, "deny");
    EXPECT_EQ(callback["error"], "access_denied");
    EXPECT_EQ(callback["state"], "state12chars");
    EXPECT_EQ(callback.count("code"), 0u);

    auto scenario = m_service->scenario();
    scenario.denySignIn = true;
    m_service->setScenario(scenario);
    // Now the user approves, but the scenario turns this into a denial. The client sees the same
    // error in both cases and cannot tell them apart.
    callback = signInPage(target, "approve");
    EXPECT_EQ(callback["error"], "access_denied");
    EXPECT_EQ(callback["state"], "state12chars");
}

TEST_F(SignInTest, SignInPageSubmitsItselfOnlyWhenAsked) {
    const auto target = authorizeTarget(authorizeParameters(s256Challenge(verifier64)));
    auto client = authClient();
    auto page = client.Get(target);
    ASSERT_TRUE(page);
    // By default a person has to press the button, and the page has no script that could do it.
    EXPECT_NE(page->body.find(">Sign in</button>"), std::string::npos);
    EXPECT_EQ(page->body.find("<script"), std::string::npos);

    auto scenario = m_service->scenario();
    scenario.autoSubmitSignIn = true;
    m_service->setScenario(scenario);
    // The same address is fetched again, so the setting takes effect with the next page and needs
    // no restart.
    page = client.Get(target);
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("getElementById(\"signin\").submit()"), std::string::npos);
}

TEST_F(SignInTest, SignInFormIsGoodForOneSubmission) {
    auto client = authClient();
    const auto page = client.Get(authorizeTarget(authorizeParameters(s256Challenge(verifier64))));
    ASSERT_TRUE(page);
    std::smatch match;
    // Takes the value that ties the form to its authorize request. The match points into
    // page->body, so page has to stay alive while match is used.
    ASSERT_TRUE(std::regex_search(page->body, match, std::regex("name=\"request\" value=\"([^\"]+)\"")));
    const auto form = formEncode({{"request", match[1]}, {"action", "approve"}});
    // The identical form is posted twice. The first submission uses up the request value, so the
    // second gets 400 and no second code can come from one page.
    const auto first = client.Post("/oauth/authorize", form, "application/x-www-form-urlencoded");
    const auto second = client.Post("/oauth/authorize", form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 302);
    EXPECT_EQ(second->status, 400);
}

TEST_F(SignInTest, CodeExchangeRefusals) {
    // Everything but the code and verifier is fixed and correct, so a refusal can only come from
    // those two.
    const auto exchange = [&](const std::string& code, const std::string& verifier) {
        return tokenRequest({{"grant_type", "authorization_code"},
                             {"code", code},
                             {"client_id", clientId},
                             {"code_verifier", verifier},
                             {"redirect_uri", "velumi://callback"}});
    };
    // A wrong verifier fails, and the code is gone with that attempt.
    auto code = signInForCode(verifier64);
    // Without its first character the verifier has a different hash and no longer fits the
    // challenge.
    auto answer = exchange(code, std::string(verifier64).substr(1));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["error"], "invalid_grant");
    // The right verifier comes too late: the failed attempt has already used up the code, so
    // verifiers cannot be tried one after another.
    answer = exchange(code, verifier64);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);

    // A code is single-use.
    code = signInForCode(verifier64);
    answer = exchange(code, verifier64);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    answer = exchange(code, verifier64);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // The message names the reuse, so the service has to remember spent codes and not just delete
    // them.
    EXPECT_NE(answer->body.find("already been used"), std::string::npos);

    // The fields are a list of pairs and not a map, so that a case can send the same field twice.
    struct Case {
        const char* name;
        Parameters fields;
        int status;
        const char* error;
    };
    // One new code serves all the cases below, so a refusal is not due to an old code but to the
    // one thing that the case changes.
    code = signInForCode(verifier64);
    // A wrong client is the only case answered with 401; the others get 400 and differ in the
    // error member. A superfluous field is refused just like a missing one.
    const std::vector<Case> cases = {
        {"unknown code",
         {{"grant_type", "authorization_code"},
          {"code", "nonsense"},
          {"client_id", clientId},
          {"code_verifier", verifier64},
          {"redirect_uri", "velumi://callback"}},
         400,
         "invalid_grant"},
        {"wrong client",
         {{"grant_type", "authorization_code"},
          {"code", code},
          {"client_id", "123"},
          {"code_verifier", verifier64},
          {"redirect_uri", "velumi://callback"}},
         401,
         "invalid_client"},
        {"no verifier",
         {{"grant_type", "authorization_code"},
          {"code", code},
          {"client_id", clientId},
          {"redirect_uri", "velumi://callback"}},
         400,
         "invalid_request"},
        {"extra field",
         {{"grant_type", "authorization_code"},
          {"code", code},
          {"client_id", clientId},
          {"code_verifier", verifier64},
          {"redirect_uri", "velumi://callback"},
          {"scope", "openid"}},
         400,
         "invalid_request"},
        {"repeated field",
         {{"grant_type", "authorization_code"},
          {"code", code},
          {"code", code},
          {"client_id", clientId},
          {"code_verifier", verifier64},
          {"redirect_uri", "velumi://callback"}},
         400,
         "invalid_request"},
        {"unknown grant",
         {{"grant_type", "password"}, {"client_id", clientId}},
         400,
         "unsupported_grant_type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = tokenRequest(c.fields);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(nlohmann::json::parse(answer->body)["error"], c.error);
    }

    // The code above was not spent by the refused requests with a wrong shape, but a wrong redirect spends
    // it.
    answer = tokenRequest({{"grant_type", "authorization_code"},
                           {"code", code},
                           {"client_id", clientId},
                           {"code_verifier", verifier64},
                           {"redirect_uri", "velumi://other"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
}

TEST_F(SignInTest, TokenEndpointWantsAPlainFormWithoutAuthorization) {
    const auto code = signInForCode(verifier64);
    // A complete and correct form, used for every attempt below, so each refusal comes from the
    // way it is sent.
    const auto form = formEncode({{"grant_type", "authorization_code"},
                                  {"code", code},
                                  {"client_id", clientId},
                                  {"code_verifier", verifier64},
                                  {"redirect_uri", "velumi://callback"}});
    auto client = authClient();
    // Right content under the wrong media type.
    auto answer = client.Post("/oauth/token", form, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // The client has no secret and identifies itself by client_id in the form, so an Authorization
    // header is refused.
    answer = client.Post("/oauth/token", {{"Authorization", "Bearer x"}}, form,
                         "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // The fields are in the query and the body is empty; the endpoint does not accept them from
    // there.
    answer = client.Post("/oauth/token?" + form, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // Another method gets 405 rather than 400.
    answer = client.Get("/oauth/token");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 405);
    // Still unspent: the refusals above never reached the code.
    answer = client.Post("/oauth/token", form, "application/x-www-form-urlencoded; charset=utf-8");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
}

TEST_F(SignInTest, RefreshGivesNewTokensAndKeepsTheOldRefreshTokenValid) {
    const auto tokens = signInForTokens();
    const Parameters refresh = {
        {"grant_type", "refresh_token"}, {"refresh_token", tokens["refresh_token"]}, {"client_id", clientId}};
    // Both rounds send the same refresh token. If a refresh replaced the old token, the second
    // round would fail.
    for (int round = 0; round < 2; ++round) {
        const auto answer = tokenRequest(refresh);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        const auto renewed = nlohmann::json::parse(answer->body);
        EXPECT_TRUE(renewed.contains("access_token"));
        EXPECT_TRUE(renewed.contains("id_token"));
        EXPECT_TRUE(renewed.contains("refresh_token"));
        // A refresh within the same second has the same times as the first token, so something
        // else in the token has to differ.
        EXPECT_NE(renewed["access_token"], tokens["access_token"]);
        EXPECT_FALSE(jwtPayload(renewed["id_token"]).at("pairwise_id").get<std::string>().empty());
        auto api = apiClient();
        const auto realm = api.Get("/api/realm", bearer(renewed["access_token"]));
        ASSERT_TRUE(realm);
        EXPECT_EQ(realm->status, 200);
    }

    // The access token is genuine and recent, but of the wrong kind for this field.
    auto answer = tokenRequest({{"grant_type", "refresh_token"},
                                {"refresh_token", tokens["access_token"]},
                                {"client_id", clientId}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << "an access token is no refresh token";

    devservice::TokenLifetimes expired;
    // The token's expiry lies one second before its issue, so the test need not wait for it to run
    // out.
    expired.refresh = std::chrono::seconds(-1);
    answer = tokenRequest({{"grant_type", "refresh_token"},
                           {"refresh_token", m_service->mintTokens(expired).refreshToken},
                           {"client_id", clientId}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // Checks the reason as well, since a 400 alone could also mean a malformed request.
    EXPECT_NE(answer->body.find("expired"), std::string::npos);
}

TEST_F(SignInTest, TokenLifetimesComeFromTheScenario) {
    auto scenario = m_service->scenario();
    // The order is access, refresh, ID token, as the checks below show. Three different values
    // make sure that a mix-up is noticed.
    scenario.tokenLifetimes = {std::chrono::seconds(60), std::chrono::seconds(600),
                               std::chrono::seconds(120)};
    m_service->setScenario(scenario);
    const auto tokens = signInForTokens();
    // The difference between the two claims does not depend on the clock or on how long the test
    // takes: issued at 1000 and expiring at 1060 gives 60.
    const auto lifetime = [](const nlohmann::json& token) {
        const auto claims = jwtPayload(token);
        return claims.at("exp").get<long long>() - claims.at("iat").get<long long>();
    };
    EXPECT_EQ(lifetime(tokens["access_token"]), 60);
    EXPECT_EQ(lifetime(tokens["refresh_token"]), 600);
    EXPECT_EQ(lifetime(tokens["id_token"]), 120);
}

} // namespace
