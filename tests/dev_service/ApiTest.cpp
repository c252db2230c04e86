// The API server: bearer checks, the profile life cycle, realm and account status.

#include "DevServiceTestSupport.h"
#include "dev_service/Encoding.h"
#include "dev_service/Pki.h"

#include <openssl/x509v3.h>

using namespace devtest;

namespace {

// Drives the service's API over HTTPS and checks status codes, JSON bodies and the certificates it
// hands out. Each test gets its own service and a freshly minted access token from the fixture,
// then sends requests through an API client. Refusals pass through one helper that checks the
// shape of the error body, while successes are parsed and read member by member. Some tests also
// look at the service's own profile records, since an answer alone cannot show what was stored or
// left alone.
constexpr const char* profileBody =
    R"({"format":"pkcs12","deviceType":"Linux","allowAuth":true,"sendRadiusCA":true})";

// gtest builds a new fixture object for each test, so no token or profile carries over from one
// test to the next.
class ApiTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Minted directly, without the sign-in pages, so these tests do not depend on the OAuth
        // flow. m_service belongs to the base class and is already constructed when SetUp runs.
        m_token = m_service->mintTokens().accessToken;
    }

    std::string m_token;
};

// Checks a refusal both as HTTP status and as JSON, where "code" must repeat the status. An empty
// subId demands that "error_sub_id" is absent, not merely blank. The ASSERT leaves only this
// helper, so the calling test goes on after a failed request.
void expectErrorBody(const httplib::Result& answer, int status, const std::string& subId = {}) {
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, status) << answer->body;
    // Throws when the body is not JSON, as at() does for a missing member; gtest reports either as
    // a failure of the test.
    const auto body = nlohmann::json::parse(answer->body);
    EXPECT_EQ(body.at("result"), "error");
    EXPECT_EQ(body.at("code"), status);
    EXPECT_TRUE(body.at("error").is_string());
    EXPECT_TRUE(body.at("error_description").is_string());
    EXPECT_TRUE(body.at("request_id").is_string());
    if (subId.empty()) {
        EXPECT_FALSE(body.contains("error_sub_id"));
    } else {
        EXPECT_EQ(body.value("error_sub_id", ""), subId);
    }
}

TEST_F(ApiTest, BearerTokenIsRequiredAndChecked) {
    devservice::TokenLifetimes expired;
    // A negative lifetime puts the expiry one second into the past, so the token is the service's
    // own and its age is the only thing wrong with it.
    expired.access = std::chrono::seconds(-1);
    auto forged = m_token;
    // Swaps in a different character whatever was there: "A" becomes "B", anything else becomes
    // "A". The second to last is used because the last character of a base64url text can hold
    // padding bits that do not change the decoded signature.
    forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<const char*, httplib::Headers>> cases = {
        {"no header", {}},
        {"empty bearer", {{"Authorization", "Bearer "}}},
        {"other scheme", {{"Authorization", "Basic " + m_token}}},
        {"expired", bearer(m_service->mintTokens(expired).accessToken)},
        {"bad signature", bearer(forged)},
        {"not a JWT", bearer("abc")},
    };
    auto api = apiClient();
    for (const auto& [name, headers] : cases) {
        // The helper's failures point at its own lines, so the trace is what tells which case was
        // running.
        SCOPED_TRACE(name);
        for (const char* path : {"/api/profile", "/api/realm", "/api/user/status"}) {
            expectErrorBody(api.Get(path, headers), 401);
        }
    }
    // A token that expires right now is still good.
    devservice::TokenLifetimes now;
    now.access = std::chrono::seconds(0);
    const auto answer = api.Get("/api/user/status", bearer(m_service->mintTokens(now).accessToken));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(ApiTest, UnknownPathsAndMethods) {
    auto api = apiClient();
    expectErrorBody(api.Get("/api/nothing", bearer(m_token)), 404);
    expectErrorBody(api.Get("/api/profile/a/b", bearer(m_token)), 404);
    // A path that exists but does not take the method answers 405, unlike the unknown paths above
    // with 404. The token is valid throughout, so a 401 cannot hide the routing result.
    expectErrorBody(api.Delete("/api/profile", bearer(m_token)), 405);
    expectErrorBody(api.Post("/api/realm", bearer(m_token), "{}", "application/json"), 405);
    // The API and sign-in servers listen separately, and neither serves the other's paths. Only
    // the status is checked here, not the JSON error shape.
    auto oauthOnApi = api.Get("/oauth/authorize");
    ASSERT_TRUE(oauthOnApi);
    EXPECT_EQ(oauthOnApi->status, 404);
    auto auth = authClient();
    auto apiOnAuth = auth.Get("/api/profile", bearer(m_token));
    ASSERT_TRUE(apiOnAuth);
    EXPECT_EQ(apiOnAuth->status, 404);
}

TEST_F(ApiTest, ProfileLifeCycle) {
    // The name is one path segment, percent-encoded as UTF-8: spaces, "/" and letters outside ASCII.
    const auto data = requestProfile(m_token, "Dev%20Laptop%2F%C3%BC");
    // "%2F" is decoded only after the path is split, so the slash ends up inside the name;
    // "%C3%BC" becomes the two UTF-8 bytes of "ü".
    EXPECT_EQ(data.at("name"), "Dev Laptop/\xC3\xBC");
    const auto serial = data.at("serial").get<std::string>();
    EXPECT_EQ(data.at("identity"), serial + "@university.example");
    EXPECT_EQ(data.at("radiusCN"), "radius.university.example");
    EXPECT_EQ(data.at("deviceType"), "Linux");
    EXPECT_TRUE(data.at("authable").get<bool>());
    for (const char* member : {"creationTime", "expirationTime", "lastLogin", "owner"}) {
        EXPECT_TRUE(data.at(member).is_string()) << member;
    }
    EXPECT_TRUE(data.at("creationTime").get<std::string>().ends_with("Z"));

    // The device's bundle: key and client certificate, empty password.
    const auto device = openPkcs12(devservice::base64Decode(data.at("data").get<std::string>()).value(), "");
    // Stops the test here if either half is missing, because the checks below use both pointers.
    ASSERT_TRUE(device.key && device.certificate);
    // Gives 1 only when the private key belongs to the certificate's public key.
    EXPECT_EQ(X509_check_private_key(device.certificate.get(), device.key.get()), 1);
    EXPECT_EQ(EVP_PKEY_get_base_id(device.key.get()), EVP_PKEY_RSA);
    EXPECT_EQ(devservice::serialHexOf(device.certificate.get()), serial);
    // The last argument, 0, asks about an end-entity certificate rather than a CA; 1 means it may
    // be used as a TLS client.
    EXPECT_EQ(X509_check_purpose(device.certificate.get(), X509_PURPOSE_SSL_CLIENT, 0), 1);
    // The RADIUS CA bundle: just the CA certificate, empty password.
    const auto radius =
        openPkcs12(devservice::base64Decode(data.at("radiusCA").get<std::string>()).value(), "");
    ASSERT_TRUE(radius.certificate);
    // With no key in the bundle, openPkcs12 gives the first certificate it finds, which must then
    // be the service's RADIUS CA.
    EXPECT_FALSE(radius.key);
    EXPECT_EQ(pemOf(radius.certificate.get()), m_service->radiusCaPem());

    auto api = apiClient();
    auto answer = api.Get("/api/profile", bearer(m_token));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    auto list = nlohmann::json::parse(answer->body).at("data");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("serial"), serial);
    for (const char* member : {"serial", "name", "creationTime", "expirationTime", "authable", "lastLogin",
                               "deviceType", "owner"}) {
        EXPECT_TRUE(list[0].contains(member)) << member;
    }

    // A charset of utf-8 after the media type is accepted; another charset is refused with 400 in
    // the test of wrong content types.
    answer = api.Put("/api/profile/" + serial, bearer(m_token), R"({"name":"Renamed"})",
                     "application/json; charset=utf-8");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    answer = api.Get("/api/profile/" + serial, bearer(m_token));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    EXPECT_EQ(nlohmann::json::parse(answer->body).at("data").at("name"), "Renamed");
    EXPECT_TRUE(nlohmann::json::parse(answer->body).at("data").contains("lastLogin"));

    answer = api.Delete("/api/profile/" + serial, bearer(m_token));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // Once deleted, the serial answers 404 to reading, renaming and a second delete alike, so a
    // repeated delete does not report success.
    expectErrorBody(api.Get("/api/profile/" + serial, bearer(m_token)), 404);
    expectErrorBody(api.Delete("/api/profile/" + serial, bearer(m_token)), 404);
    expectErrorBody(api.Put("/api/profile/" + serial, bearer(m_token), R"({"name":"x"})", "application/json"),
                    404);
    answer = api.Get("/api/profile", bearer(m_token));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(nlohmann::json::parse(answer->body).at("data").empty());
    // Deletion hides the profile from the API, but the service keeps its record and marks it
    // revoked.
    EXPECT_TRUE(m_service->profiles().front().revoked);
}

// A bundle's friendly name cannot hold a character beyond U+FFFF; the profile's name keeps it.
TEST_F(ApiTest, NamesBeyondTheBasicPlaneAreIssuedAndKept) {
    // "%F0%9F%93%B6" is the four-byte UTF-8 form of U+1F4F6, above U+FFFF, while "%C3%BC" stays
    // below it; the name holds both kinds.
    const auto data = requestProfile(m_token, "B%C3%BCro%20%F0%9F%93%B6");
    EXPECT_EQ(data.at("name"), "B\xC3\xBCro \xF0\x9F\x93\xB6");
    const auto device = openPkcs12(devservice::base64Decode(data.at("data").get<std::string>()).value(), "");
    EXPECT_TRUE(device.key && device.certificate);
}

TEST_F(ApiTest, WrongBodiesAndContentTypesAreRefused) {
    auto api = apiClient();
    struct Case {
        const char* name;
        std::string body;
        std::string contentType;
    };
    // The first three cases pair the valid body with a wrong content type, and the rest pair the
    // right content type with a wrong body, so each 400 has one cause.
    const std::vector<Case> requestCases = {
        {"form content type", profileBody, "application/x-www-form-urlencoded"},
        {"text content type", profileBody, "text/plain"},
        {"other charset", profileBody, "application/json; charset=iso-8859-1"},
        {"not JSON", "format=pkcs12", "application/json"},
        {"an array", "[]", "application/json"},
        {"missing member", R"({"format":"pkcs12","deviceType":"Linux","allowAuth":true})",
         "application/json"},
        {"extra member",
         R"({"format":"pkcs12","deviceType":"Linux","allowAuth":true,"sendRadiusCA":true,"x":1})",
         "application/json"},
        {"wrong type", R"({"format":"pkcs12","deviceType":"Linux","allowAuth":"true","sendRadiusCA":true})",
         "application/json"},
        {"other format", R"({"format":"pem","deviceType":"Linux","allowAuth":true,"sendRadiusCA":true})",
         "application/json"},
        {"empty body", "", "application/json"},
    };
    for (const auto& c : requestCases) {
        SCOPED_TRACE(c.name);
        expectErrorBody(api.Post("/api/profile/device", bearer(m_token), c.body, c.contentType), 400);
    }
    // A raw "/" in the name makes a second segment: no such resource.
    expectErrorBody(api.Post("/api/profile/a/b", bearer(m_token), profileBody, "application/json"), 404);
    // The byte FF never occurs in UTF-8, so the decoded name is malformed and gives 400, where the
    // extra segment above gives 404.
    expectErrorBody(api.Post("/api/profile/%FF", bearer(m_token), profileBody, "application/json"), 400);

    // Issued after the refused requests on purpose: the count of one at the end then shows that
    // none of them left a profile behind.
    const auto serial = requestProfile(m_token).at("serial").get<std::string>();
    const std::vector<Case> renameCases = {
        {"empty name", R"({"name":""})", "application/json"},
        {"number", R"({"name":5})", "application/json"},
        {"extra member", R"({"name":"a","b":1})", "application/json"},
        {"form", "name=a", "application/x-www-form-urlencoded"},
    };
    for (const auto& c : renameCases) {
        SCOPED_TRACE(c.name);
        expectErrorBody(api.Put("/api/profile/" + serial, bearer(m_token), c.body, c.contentType), 400);
    }
    // The default name of requestProfile is still in place, so no refused rename took partial
    // effect.
    EXPECT_EQ(m_service->profiles().front().name, "Test device");
    EXPECT_EQ(m_service->profiles().size(), 1u) << "no refused request issued a profile";
}

TEST_F(ApiTest, RealmAndAccountStatus) {
    auto api = apiClient();
    auto answer = api.Get("/api/realm", bearer(m_token));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const auto realm = nlohmann::json::parse(answer->body).at("data");
    EXPECT_TRUE(realm.at("realmName").is_string());
    EXPECT_TRUE(realm.at("displayName").is_string());
    EXPECT_TRUE(realm.at("maxProfiles").is_number_integer());
    EXPECT_TRUE(realm.at("maxValid").is_number_integer());
    const auto logo = realm.at("logoURI").get<std::string>();
    // The logo address is absolute and carries the port this run's service got, so the expected
    // prefix is built at run time.
    const auto prefix = "https://localhost:" + std::to_string(m_service->apiPort());
    // Must hold before the prefix is cut off below: substr throws when the text is shorter than
    // the prefix, and the client needs only the path.
    ASSERT_TRUE(logo.starts_with(prefix)) << logo;

    // Both logos load without a token.
    answer = api.Get(logo.substr(prefix.size()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "image/png");
    // The hex escape ends at "P", which is no hex digit, so this is the byte 89 followed by "PNG",
    // the start of the PNG signature.
    EXPECT_TRUE(answer->body.starts_with("\x89PNG"));
    answer = api.Get("/api/static/fallback-logo.svg");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "image/svg+xml");

    answer = api.Get("/api/user/status", bearer(m_token));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    // Compares the whole document, so an additional member would fail as well as a different
    // value.
    EXPECT_EQ(nlohmann::json::parse(answer->body), nlohmann::json({{"data", false}}));
}

TEST_F(ApiTest, TokenWithoutTheScopeIsRefused) {
    auto api = apiClient();
    auto client = authClient();
    // A sign-in that asks only for "openid" gets tokens that may not touch profiles.
    auto parameters = authorizeParameters(s256Challenge(verifier64));
    // Bound by reference so that the scope is replaced in place, leaving the other parameters and
    // their order as they were.
    for (auto& [name, value] : parameters) {
        if (name == "scope") {
            value = "openid realm.read";
        }
    }
    const auto callback = signInPage(authorizeTarget(parameters));
    // The verifier has to be the one whose S256 challenge went into the sign-in request, or the
    // code could not be exchanged.
    const auto answer = tokenRequest({{"grant_type", "authorization_code"},
                                      {"code", callback.at("code")},
                                      {"client_id", "264187013378512384.velumi.auth"},
                                      {"code_verifier", verifier64},
                                      {"redirect_uri", "velumi://callback"}});
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const auto tokens = nlohmann::json::parse(answer->body);
    EXPECT_FALSE(tokens.contains("refresh_token")) << "no offline_access, no refresh token";
    // 403 rather than 401: the token itself is accepted but lacks the scope for profiles. The
    // realm request below succeeds with the same token, which rules out a bad token as the cause.
    expectErrorBody(api.Get("/api/profile", bearer(tokens["access_token"])), 403);
    const auto realm = api.Get("/api/realm", bearer(tokens["access_token"]));
    ASSERT_TRUE(realm);
    EXPECT_EQ(realm->status, 200);
}

} // namespace
