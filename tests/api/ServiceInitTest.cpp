// Api::init against the local provisioning service: each way of restoring the signed-in state, the
// legacy migration, and the token renewal inside the request verbs.

#include "BuildConfig.h"
#include "ServiceClientFixture.h"
#include "StdoutCapture.h"
#include "platform/Preferences.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/TokenExpiry.h"
#include "velumi_api_package/src/FormEncoding.h"
#include "velumi_api_package/src/WebSignIn.h"

#include <chrono>

using test::runTask;
using namespace std::chrono_literals;

namespace {

using InitTest = test::ServiceClientTest;
using devservice::ForcedAnswer;
using devservice::TokenLifetimes;

// Starts the client from prepared contents of the secret store and checks what init returns, which
// requests it sends and which tokens end up in the client and the store. Together the tests fix an
// order: a valid access token is used as it is, then the refresh token is tried, then the
// certificate of the device profile, then the legacy record. A test fills the store before it
// calls init, and resetClient allows another start on the same store. The recorded requests add up
// until they are cleared, so tests that count them clear those of their setup first.
const TokenLifetimes expiredAccess{.access = -60s};
// A negative lifetime puts the expiry into the past. With the refresh token expired too, init
// sends no refresh grant and goes straight to a certificate.
const TokenLifetimes allExpired{.access = -60s, .refresh = -60s, .id = -60s};

// Decodes one field of a form body: "refresh_token" for the name grant_type in
// "grant_type=refresh_token". A missing field gives an empty string, just like an empty one, so
// tests that care about presence compare formNames.
std::string field(const std::string& formBody, const char* name) {
    return formValue(QByteArray::fromStdString(formBody), QString::fromLatin1(name))
        .value_or(QString())
        .toStdString();
}

// Reduces each request to its target and grant type, such as "/oauth/token refresh_token", in the
// order given. One comparison then checks the number, order and kind of the token requests.
std::vector<std::string> grants(const std::vector<devservice::RecordedRequest>& requests) {
    std::vector<std::string> found;
    for (const auto& request : requests) {
        found.push_back(request.target + " " + field(request.body, "grant_type"));
    }
    return found;
}

TEST_F(InitTest, NothingStoredGivesFalseWithoutARequest) {
    EXPECT_FALSE(init());
    // False from init means only that there is no session; the client is set up all the same.
    EXPECT_TRUE(api().initialized());
    EXPECT_EQ(api().clientId(), QStringLiteral("264187013378512384.velumi.auth"));
    EXPECT_EQ(api().scope(), Api::defaultScope);
    EXPECT_EQ(api().apiUri(), apiUri());
    EXPECT_EQ(api().getPairwiseID(), std::nullopt); // no ID token
    EXPECT_TRUE(service().requests().empty());

    // An ID token is taken as it is stored, without a test; one that is no JWT has no pairwise ID.
    resetClient();
    store(SecretStoreKeys::idToken, QStringLiteral("not-a-jwt"));
    EXPECT_FALSE(init());
    EXPECT_EQ(api().idToken(), QStringLiteral("not-a-jwt"));
    EXPECT_EQ(api().getPairwiseID(), std::nullopt);
}

TEST_F(InitTest, InstallsTheStoredProxyOnlyWhenTheSwitchIsOn) {
    // Direct when the switch is off, although a proxy is stored; the record stays.
    const ProxyConfig proxy{QStringLiteral("proxy.example"), QStringLiteral("3128"), std::nullopt,
                            std::nullopt};
    store(SecretStoreKeys::proxyConfig, QString::fromStdString(proxy.toJson().dump()));
    EXPECT_FALSE(init());
    // An override is installed even for a direct connection, with no proxy in its config. The
    // assertion guards the pointer used in the next line.
    ASSERT_TRUE(ProxiedHttpOverrides::current());
    EXPECT_EQ(ProxiedHttpOverrides::current()->config(), std::nullopt);
    EXPECT_TRUE(stored(SecretStoreKeys::proxyConfig));

    resetClient();
    // The proxy record is still the one stored above; only the switch differs between the two
    // starts.
    Preferences().setBool(Preferences::useProxy, true);
    EXPECT_FALSE(init());
    ASSERT_TRUE(ProxiedHttpOverrides::current());
    EXPECT_EQ(ProxiedHttpOverrides::current()->config(), proxy);
}

TEST_F(InitTest, ValidStoredTokensAreUsedWithoutARequest) {
    const auto tokens = service().mintTokens();
    // Stored one by one to leave the refresh token out; storeTokens below brings it in for the
    // second start.
    store(SecretStoreKeys::accessToken, QString::fromStdString(tokens.accessToken));
    store(SecretStoreKeys::idToken, QString::fromStdString(tokens.idToken));
    EXPECT_TRUE(init()); // without a refresh token
    EXPECT_EQ(api().accessToken(), QString::fromStdString(tokens.accessToken));
    EXPECT_EQ(api().refreshToken(), std::nullopt);
    EXPECT_TRUE(api().getPairwiseID());

    resetClient();
    storeTokens(tokens);
    EXPECT_TRUE(init());
    EXPECT_EQ(api().refreshToken(), QString::fromStdString(tokens.refreshToken));
    // Covers both starts, as the recorded requests are not cleared in between.
    EXPECT_TRUE(service().requests().empty());
}

TEST_F(InitTest, ExpiredAccessTokenIsRenewedWithTheRefreshToken) {
    const auto tokens = service().mintTokens(expiredAccess);
    storeTokens(tokens);
    EXPECT_TRUE(init());

    const auto auth = requests("auth");
    ASSERT_EQ(grants(auth), std::vector<std::string>{"/oauth/token refresh_token"});
    // The names are compared as a list, so the order of the fields counts and an additional field
    // fails the test.
    EXPECT_EQ(test::formNames(auth[0].body),
              (std::vector<std::string>{"grant_type", "refresh_token", "client_id"}));
    EXPECT_EQ(field(auth[0].body, "refresh_token"), tokens.refreshToken);
    // The client names itself by client_id in the form, not by a header.
    EXPECT_EQ(auth[0].header("authorization"), std::nullopt);

    // New access and ID tokens; the refresh token used stays although the answer brought a new one.
    ASSERT_TRUE(api().accessToken());
    EXPECT_FALSE(isTokenExpired(*api().accessToken()));
    EXPECT_EQ(stored(SecretStoreKeys::accessToken), api().accessToken());
    EXPECT_NE(api().idToken(), QString::fromStdString(tokens.idToken));
    EXPECT_EQ(stored(SecretStoreKeys::idToken), api().idToken());
    EXPECT_EQ(api().refreshToken(), QString::fromStdString(tokens.refreshToken));
    EXPECT_EQ(stored(SecretStoreKeys::refreshToken), QString::fromStdString(tokens.refreshToken));
}

TEST_F(InitTest, FailedRefreshFallsBackToTheDeviceCertificate) {
    const PFXProfile device = signInWithDeviceProfile();
    resetClient();
    const auto tokens = service().mintTokens(expiredAccess);
    // Replaces the tokens from the sign-in, which would have let init finish without a request.
    storeTokens(tokens);
    // Drops the requests of the sign-in, so that index 0 below is the refresh and index 1 the
    // certificate request.
    service().clearRequests();
    // Applies to one request only: the refresh is refused, and the certificate request to the same
    // path gets the service's real answer.
    service().forceNext({.path = "/oauth/token",
                         .kind = ForcedAnswer::Kind::status,
                         .status = 400,
                         .body = R"({"error":"invalid_grant"})"});

    // Covers init alone; the output is taken before the checks below run.
    test::StdoutCapture output;
    EXPECT_TRUE(init());
    const QByteArray printed = output.finish();
    EXPECT_TRUE(printed.contains("Error during refresh token request: {\"error\":\"invalid_grant\"}\n"))
        << printed.toStdString();

    // The certificate request: fields in order, the certificate's text without its marker lines.
    const auto auth = requests("auth");
    ASSERT_EQ(grants(auth),
              (std::vector<std::string>{"/oauth/token refresh_token", "/oauth/token client_certificate"}));
    EXPECT_EQ(test::formNames(auth[1].body),
              (std::vector<std::string>{"grant_type", "client_id", "client_certificate", "scope"}));
    const auto pem = runTask(api().getLocalUserPEMProfile());
    EXPECT_EQ(field(auth[1].body, "client_certificate"),
              withoutCertificateMarkers(pem->clientCert).toStdString());
    // Removing the marker lines leaves the line break that followed the first one, and it is sent
    // as part of the value.
    EXPECT_TRUE(field(auth[1].body, "client_certificate").starts_with("\n"));
    EXPECT_EQ(field(auth[1].body, "scope"), Api::defaultScope.toStdString());

    // Three new tokens, decrypted and stored.
    ASSERT_TRUE(api().accessToken() && api().refreshToken() && api().idToken());
    // Unlike the refresh grant, which keeps the refresh token it used, the certificate grant
    // replaces it.
    EXPECT_NE(api().refreshToken(), QString::fromStdString(tokens.refreshToken));
    EXPECT_FALSE(isTokenExpired(*api().accessToken()));
    EXPECT_FALSE(isTokenExpired(*api().refreshToken()));
    EXPECT_EQ(stored(SecretStoreKeys::accessToken), api().accessToken());
    EXPECT_EQ(stored(SecretStoreKeys::refreshToken), api().refreshToken());
    EXPECT_EQ(stored(SecretStoreKeys::idToken), api().idToken());
    // The refused refresh is printed, but neither the new access and refresh tokens nor the
    // private key may appear in that output.
    for (const auto& secret : {*api().accessToken(), *api().refreshToken(), pem->privateKey}) {
        EXPECT_FALSE(printed.contains(secret.toUtf8()));
    }
    EXPECT_EQ(runTask(api().getLocalUserPFXProfile()), device);
}

TEST_F(InitTest, ExpiredTokensAndADeviceProfileSignInWithTheCertificate) {
    signInWithDeviceProfile();
    // The service varies the key length of its answer to the certificate grant, and init has to
    // obtain usable tokens with 16, 24 and 32 bytes alike.
    for (const int keyBytes : {16, 24, 32}) {
        SCOPED_TRACE(keyBytes);
        // Changes one field in a copy of the current scenario, so the service keeps its other
        // settings.
        auto scenario = service().scenario();
        scenario.certificateGrantKeyBytes = keyBytes;
        service().setScenario(scenario);
        resetClient();
        storeTokens(service().mintTokens(allExpired));
        // This text is no JSON, and reading it as a legacy record would make init fail. That init
        // succeeds shows that the device profile comes first.
        store(SecretStoreKeys::cert, QStringLiteral("not read in this case"));
        service().clearRequests();

        EXPECT_TRUE(init());
        EXPECT_EQ(grants(requests("auth")), std::vector<std::string>{"/oauth/token client_certificate"});
        ASSERT_TRUE(api().accessToken());
        EXPECT_FALSE(isTokenExpired(*api().accessToken()));
        EXPECT_EQ(stored(SecretStoreKeys::refreshToken), api().refreshToken());
    }

    // A certificate the service no longer accepts: false, and two lines on standard output.
    const auto device = runTask(api().getLocalUserPFXProfile());
    // The temporary Profile lives until the end of the whole expression and so outlasts the task
    // that runtask completes. The device record must stay in the store, because the next start has
    // to offer its certificate to be refused.
    runTask(Profile(*device).revoke(Api::instance()));
    resetClient();
    // The last round of the loop stored fresh tokens; without expired ones in their place, init
    // would return true without asking the service.
    storeTokens(service().mintTokens(allExpired));
    test::StdoutCapture output;
    EXPECT_FALSE(init());
    EXPECT_TRUE(output.finish().contains(
        "ErrorCode: 400\nError during certificate authentication: {\"error\":\"invalid_grant\","
        "\"error_description\":\"the certificate's profile has been revoked\"}\n"));
}

TEST_F(InitTest, LegacyRecordIsMigratedIntoADeviceProfile) {
    const std::string record = service().makeLegacyCertRecord("Old laptop");
    store(SecretStoreKeys::cert, QString::fromStdString(record));
    EXPECT_TRUE(init());
    EXPECT_EQ(grants(requests("auth")), std::vector<std::string>{"/oauth/token client_certificate"});
    ASSERT_EQ(requests("api").size(), 1u);
    // The one API request lists the user's profiles, among which the migration looks for the
    // profile of the legacy certificate.
    EXPECT_EQ(requests("api")[0].target, "/api/profile");

    // The profile is written without waiting: wait for it here.
    ASSERT_TRUE(test::waitUntil([] { return stored(SecretStoreKeys::userProfile).has_value(); }));
    const auto json = nlohmann::ordered_json::parse(record);
    const QString identity = QString::fromStdString(json["identity"]);
    const auto migrated = runTask(api().getLocalUserPFXProfile());
    ASSERT_TRUE(migrated);
    // The serial is the part of the identity before the first "@": "abc@realm" gives "abc".
    EXPECT_EQ(migrated->serial, identity.section(QLatin1Char('@'), 0, 0));
    EXPECT_EQ(migrated->identity, identity);
    EXPECT_EQ(migrated->name, QStringLiteral("Old laptop"));
    EXPECT_EQ(migrated->password.toText(), QString::fromUtf8(BuildConfig::legacyBundlePassword));
    EXPECT_EQ(migrated->radiusCN, QString::fromUtf8(BuildConfig::legacyRadiusCN));
    // The record holds the CA certificate without marker lines, and the migration adds them, each
    // on its own line.
    EXPECT_EQ(migrated->radiusCA, QStringLiteral("-----BEGIN CERTIFICATE-----\n") +
                                      QString::fromStdString(json["ca"]) +
                                      QStringLiteral("\n-----END CERTIFICATE-----"));
    // Both sides are decoded first, so a different line layout of the Base64 text does not count
    // as a difference.
    EXPECT_EQ(QByteArray::fromBase64(migrated->data.view().toByteArray()),
              QByteArray::fromBase64(QByteArray::fromStdString(json["client_cert"])));
    EXPECT_EQ(stored(SecretStoreKeys::cert), QString::fromStdString(record)); // the legacy record stays

    // The migrated profile opens with the legacy password and signs in at the next start.
    EXPECT_TRUE(runTask(api().getLocalUserPEMProfile()));
    resetClient();
    // Expired tokens force a new sign-in. It must use the migrated profile now, which shows in the
    // missing profile list request: the legacy path would have sent one.
    storeTokens(service().mintTokens(allExpired));
    service().clearRequests();
    EXPECT_TRUE(init());
    EXPECT_EQ(grants(requests("auth")), std::vector<std::string>{"/oauth/token client_certificate"});
    EXPECT_TRUE(requests("api").empty());
}

TEST_F(InitTest, LegacyIdentityWithoutRealmIsTheSerial) {
    auto record = nlohmann::ordered_json::parse(service().makeLegacyCertRecord());
    const std::string identity = record["identity"];
    // Cuts the realm off, "abc@realm" becoming "abc", so that the migration meets an identity
    // without an "@".
    record["identity"] = identity.substr(0, identity.find('@'));
    store(SecretStoreKeys::cert, QString::fromStdString(record.dump()));
    EXPECT_TRUE(init());
    ASSERT_TRUE(test::waitUntil([] { return stored(SecretStoreKeys::userProfile).has_value(); }));
    const auto migrated = runTask(api().getLocalUserPFXProfile());
    EXPECT_EQ(migrated->serial.toStdString(), record["identity"]);
    // Without a realm there is nothing to split, and both fields hold the same text.
    EXPECT_EQ(migrated->identity, migrated->serial);
}

TEST_F(InitTest, FailedRefreshWithoutDeviceProfileGoesOnToTheLegacyRecord) {
    // Only the access token is expired, so init tries the refresh first and turns to the legacy
    // record after the forced 400.
    storeTokens(service().mintTokens(expiredAccess));
    store(SecretStoreKeys::cert, QString::fromStdString(service().makeLegacyCertRecord()));
    service().forceNext({.path = "/oauth/token", .kind = ForcedAnswer::Kind::status, .status = 400});
    EXPECT_TRUE(init());
    EXPECT_EQ(grants(requests("auth")),
              (std::vector<std::string>{"/oauth/token refresh_token", "/oauth/token client_certificate"}));
    // The fallback must also carry out the migration, not just sign in.
    EXPECT_TRUE(test::waitUntil([] { return stored(SecretStoreKeys::userProfile).has_value(); }));
}

TEST_F(InitTest, Failures) {
    // A stored access token that is no JWT.
    store(SecretStoreKeys::accessToken, QStringLiteral("not-a-jwt"));
    // The task goes straight to failureOf, since the exception matters here and not the result of
    // init.
    EXPECT_EQ(std::string(failureOf<FormatError>(api().init(apiUri(), authUri())).what()), "Invalid token");

    // The second call.
    const QUrl otherApi(QStringLiteral("https://other.example"));
    // The first call threw, yet the client already counts as initialized. Another attempt
    // therefore needs resetClient, as further down.
    const auto error = failureOf<PlainException>(api().init(otherApi, authUri()));
    // The text of what() starts with "Exception: ", while message(), used below, gives it without
    // that prefix.
    EXPECT_EQ(std::string(error.what()), "Exception: API is already initialized");
    EXPECT_EQ(api().apiUri(), otherApi); // stored before the check

    // A legacy record whose profile the service does not list, and one that is no JSON.
    resetClient();
    // The broken access token would stop init with FormatError before it came to the legacy
    // record.
    remove(SecretStoreKeys::accessToken);
    store(SecretStoreKeys::cert, QString::fromStdString(service().makeLegacyCertRecord()));
    // The certificate sign-in itself succeeds; only the profile list comes back empty, so the
    // migration finds no match.
    service().forceNext({.path = "/api/profile",
                         .kind = ForcedAnswer::Kind::status,
                         .status = 200,
                         .body = R"({"data":[]})"});
    EXPECT_EQ(
        failureOf<PlainException>(api().init(apiUri(), authUri())).message(),
        QStringLiteral("The profile of the legacy certificate record is not among the user's profiles"));
    // A failed migration must not leave a device profile behind, which the next start would prefer
    // to the legacy record.
    EXPECT_EQ(stored(SecretStoreKeys::userProfile), std::nullopt);
    resetClient();
    // A valid access token left by the previous start would let init finish without reading the
    // record.
    removeTokens();
    // JSON cut off after the first key, so parsing fails before any field is read.
    store(SecretStoreKeys::cert, QStringLiteral("{\"client_cert\":"));
    failureOf<FormatError>(api().init(apiUri(), authUri()));
}

} // namespace
