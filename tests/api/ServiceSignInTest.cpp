// The web sign-in and the profile, realm and status requests against the local provisioning
// service, checked from the client's side and from the service's.

#include "ServiceClientFixture.h"
#include "StdoutCapture.h"
#include "platform/PlatformException.h"
#include "platform/StateError.h"
#include "velumi_api_package/AccountStatus.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/Realm.h"
#include "velumi_api_package/TokenExpiry.h"
#include "velumi_api_package/src/FormEncoding.h"
#include "velumi_api_package/src/WebSignIn.h"

#include <QRegularExpression>
#include <QUrlQuery>

using test::runTask;

namespace {

using SignInTest = test::ServiceClientTest;

// A missing field and an empty one both come back as "", so checks that need the field to be
// present have to look at its length or content as well.
std::string field(const std::string& formBody, const char* name) {
    return formValue(QByteArray::fromStdString(formBody), QString::fromLatin1(name))
        .value_or(QString())
        .toStdString();
}

// One session carried through all requests, so the steps build on each other: the profiles made
// early are the ones renamed, updated and revoked later. The capture starts before the sign-in, so
// the search for secrets at the end covers the output of the whole session.
TEST_F(SignInTest, WebSignInThenEveryProfileRequestRealmAndStatus) {
    test::StdoutCapture output;
    signIn();

    // The three tokens in the fields and in the keyring.
    ASSERT_TRUE(api().accessToken() && api().refreshToken() && api().idToken());
    EXPECT_FALSE(isTokenExpired(*api().accessToken()));
    // Both sides are optionals. The assertion above has ruled out an empty field, so this cannot
    // pass by comparing nothing with nothing.
    EXPECT_EQ(stored(SecretStoreKeys::accessToken), api().accessToken());
    EXPECT_EQ(stored(SecretStoreKeys::refreshToken), api().refreshToken());
    EXPECT_EQ(stored(SecretStoreKeys::idToken), api().idToken());
    const auto pairwiseId = api().getPairwiseID();
    ASSERT_TRUE(pairwiseId);
    // The expected value is read straight from the payload of the ID token, so the check does not
    // rest on getPairwiseID() itself.
    EXPECT_EQ(*pairwiseId, QString::fromStdString(decodeTokenPayload(*api().idToken())["pairwise_id"]));

    // A new device profile, stored as it came.
    const QString name = QString::fromUtf8("Büro / Linux Läptop");
    // The name holds a slash, a space and umlauts, so it comes back unchanged only if it was
    // escaped on the way out and decoded as UTF-8 on the way in.
    PFXProfile device = runTask(PFXProfile::requestProfile(Api::instance(), name));
    EXPECT_EQ(device.name, name);
    EXPECT_EQ(device.radiusCA.toStdString(), service().radiusCaPem());
    EXPECT_EQ(device.radiusCN, QStringLiteral("radius.university.example"));
    EXPECT_TRUE(device.password.isEmpty());
    EXPECT_TRUE(device.authable);
    EXPECT_EQ(runTask(api().getLocalUserPFXProfile()), device);
    // Read before the second profile is requested, so pem stays that of the first device. Its
    // private key is one of the secrets searched for in the output at the end.
    const auto pem = runTask(api().getLocalUserPEMProfile());
    ASSERT_TRUE(pem);
    EXPECT_TRUE(pem->clientCert.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----")));
    EXPECT_EQ(pem->identity, device.identity);

    // Listed by the service, in its order.
    const Profile other =
        runTask(PFXProfile::requestProfile(Api::instance(), QStringLiteral("Second device")));
    QList<Profile> listed = runTask(Profile::getUserProfiles(Api::instance()));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].serial, device.serial);
    EXPECT_EQ(listed[0].name, name);
    EXPECT_EQ(listed[1].serial, other.serial);
    device = *runTask(api().getLocalUserPFXProfile()); // the second request replaced the stored one
    // From here on device and listed[1] are two separate copies of the same profile, one matching
    // the keyring and one from the list. The rename, update and revoke steps below depend on this.
    ASSERT_EQ(device.serial, other.serial);

    // Renaming the device profile stores it; renaming a listed one changes nothing in the keyring.
    runTask(device.setName(Api::instance(), QString()));
    // An empty name is replaced by "No Name", both in the object and in the keyring.
    EXPECT_EQ(device.name, QStringLiteral("No Name"));
    EXPECT_EQ(runTask(api().getLocalUserPFXProfile())->name, QStringLiteral("No Name"));
    runTask(listed[1].setName(Api::instance(), QString::fromUtf8("Zweitgerät")));
    EXPECT_EQ(listed[1].name, QString::fromUtf8("Zweitgerät"));
    // The service now knows the profile as "Zweitgerät" while the keyring still says "No Name".
    // This difference is what gives the update() below something to fetch.
    EXPECT_EQ(runTask(api().getLocalUserPFXProfile())->name, QStringLiteral("No Name"));

    // update() takes name and last login from the service and stores them.
    runTask(device.update(Api::instance()));
    EXPECT_EQ(device.name, QString::fromUtf8("Zweitgerät"));
    EXPECT_EQ(*runTask(api().getLocalUserPFXProfile()), device);

    // Realm and account status.
    Realm realm = runTask(Realm::getRealmSettings(Api::instance()));
    EXPECT_EQ(realm.realmName, QStringLiteral("university.example"));
    EXPECT_EQ(realm.displayName, QStringLiteral("Example University"));
    // Stops the test here if there is no logo, since the next line dereferences the optional. Only
    // the end of the URI is compared, so the check does not depend on the address the service runs
    // at.
    ASSERT_TRUE(realm.logoURI);
    EXPECT_TRUE(realm.logoURI->endsWith(QStringLiteral("/api/static/realm-logo.png")));
    EXPECT_EQ(realm.maxProfiles, 5);
    EXPECT_FALSE(runTask(AccountStatus::getUserAccountStatus(Api::instance())).restricted);
    // The scenario is copied, changed and set back as a whole, so settings not named here keep
    // their values. The second round of requests must show the new answers, for example 7 profiles
    // instead of 5, which a remembered first answer would not.
    auto scenario = service().scenario();
    scenario.emptyLogoUri = true;
    scenario.accountRestricted = true;
    scenario.maxProfiles = 7;
    service().setScenario(scenario);
    realm = runTask(Realm::getRealmSettings(Api::instance()));
    // An empty logo URI has to arrive as no value, not as an empty string, so that callers need to
    // test for one case only.
    EXPECT_EQ(realm.logoURI, std::nullopt);
    EXPECT_EQ(realm.maxProfiles, 7);
    EXPECT_TRUE(runTask(AccountStatus::getUserAccountStatus(Api::instance())).restricted);

    // Revoking a listed profile leaves the keyring alone; revoking the device profile removes
    // "user-profile" and "cert".
    runTask(listed[0].revoke(Api::instance()));
    EXPECT_TRUE(stored(SecretStoreKeys::userProfile));
    // Puts an entry under "cert" first, so that the check for its removal cannot pass merely
    // because nothing was there.
    store(SecretStoreKeys::cert, QStringLiteral("{}"));
    runTask(device.revoke(Api::instance()));
    EXPECT_EQ(stored(SecretStoreKeys::userProfile), std::nullopt);
    EXPECT_EQ(stored(SecretStoreKeys::cert), std::nullopt);
    // This is the service's view: each profile it holds must be marked as revoked. The line after
    // the loop checks the client's view, where the list must be empty.
    for (const auto& profile : service().profiles()) {
        EXPECT_TRUE(profile.revoked) << profile.name;
    }
    EXPECT_TRUE(runTask(Profile::getUserProfiles(Api::instance())).isEmpty());

    // update() of a profile revoked meanwhile (404) changes nothing and raises nothing.
    const PFXProfile before = device;
    // device still carries the serial of the revoked profile, so the service has nothing to return
    // for it. The copy in before shows that the object stays as it was, and the keyring check that
    // update() does not write the profile back.
    runTask(device.update(Api::instance()));
    EXPECT_EQ(device, before);
    EXPECT_EQ(stored(SecretStoreKeys::userProfile), std::nullopt);

    // No token and no key reached standard output.
    const QByteArray printed = output.finish();
    for (const auto& secret :
         {*api().accessToken(), *api().refreshToken(), *api().idToken(), pem->privateKey}) {
        EXPECT_FALSE(printed.contains(secret.toUtf8())) << printed.toStdString();
    }
}

// Reads the service's request log and compares it with what the client should have sent, down to
// field order and escaping. The log is cleared between the stages, so that the indices in each
// stage start at 0.
TEST_F(SignInTest, RequestsAsTheServiceReceivesThem) {
    // With no stored session init() gives false, and it must find that out without contacting the
    // service.
    ASSERT_FALSE(init());
    EXPECT_TRUE(service().requests().empty());
    runTask(api().authenticateUser(window()));

    // The browser's visit to the authorize URL: nine parameters in order, form-encoded.
    auto auth = requests("auth");
    // The three are the GET of the authorize page, the POST of its form and the POST to the token
    // endpoint, in this order. The assertion also guards the indexing below.
    ASSERT_EQ(auth.size(), 3u);
    EXPECT_EQ(auth[0].method, "GET");
    const std::string target = auth[0].target;
    ASSERT_TRUE(target.starts_with("/oauth/authorize?"));
    const std::string query = target.substr(target.find('?') + 1);
    EXPECT_EQ(test::formNames(query),
              (std::vector<std::string>{"client_id", "response_type", "redirect_uri", "state", "nonce",
                                        "reponse_mode", "code_challenge_method", "code_challenge", "scope"}));
    // The start and the end of the query are compared literally. Between them lie the state and
    // nonce values, which differ from run to run and are checked by length and alphabet instead.
    EXPECT_TRUE(query.starts_with("client_id=264187013378512384.velumi.auth&response_type=code&"
                                  "redirect_uri=velumi%3A%2F%2Fcallback&state="))
        << query;
    // The challenge is different on each run, so it is read back from the query itself; the
    // base64url alphabet needs no escaping, so the decoded value equals the sent one. Spaces
    // between the scopes are sent as "+", as form encoding has it.
    EXPECT_TRUE(query.ends_with(
        "&reponse_mode=query&code_challenge_method=S256&code_challenge=" + field(query, "code_challenge") +
        "&scope=openid+offline_access+profile.create+profile.delete+profile.read+"
        "profile.modify+realm.read"))
        << query;
    // The pattern also matches an empty text, so the length checks on state, nonce and verifier
    // are needed beside it.
    const QRegularExpression alphanumeric(QStringLiteral("^[a-zA-Z0-9]*$"));
    EXPECT_EQ(field(query, "state").size(), 12u);
    EXPECT_EQ(field(query, "nonce").size(), 12u);
    EXPECT_NE(field(query, "state"), field(query, "nonce"));
    EXPECT_TRUE(
        alphanumeric.match(QString::fromStdString(field(query, "state") + field(query, "nonce"))).hasMatch());
    // Compared in encoded form, so a difference in escaping alone between the URL the window was
    // given and the one the service received would show. value(0) gives an empty URL instead of
    // failing when no window was opened.
    EXPECT_EQ(window().openedUrls().value(0).toEncoded().toStdString(), service().authUri() + target);
    EXPECT_EQ(auth[1].method, "POST"); // the sign-in page's form

    // The code exchange: form fields in order, the verifier that matches the challenge, no
    // authorization header.
    const auto& token = auth[2];
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.target, "/oauth/token");
    EXPECT_EQ(token.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(token.header("authorization"), std::nullopt);
    EXPECT_EQ(test::formNames(token.body),
              (std::vector<std::string>{"grant_type", "code", "client_id", "code_verifier", "redirect_uri"}));
    EXPECT_EQ(field(token.body, "grant_type"), "authorization_code");
    EXPECT_EQ(field(token.body, "client_id"), "264187013378512384.velumi.auth");
    EXPECT_EQ(field(token.body, "redirect_uri"), "velumi://callback");
    // The code the client sends on must be the one in the callback the window delivered. It is
    // fully decoded here because field() returns decoded values too.
    const QUrl callback = window().callbacks().value(0);
    EXPECT_EQ(field(token.body, "code"),
              QUrlQuery(callback).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).toStdString());
    const std::string verifier = field(token.body, "code_verifier");
    // PKCE allows verifiers of 43 to 128 characters, so 64 is well inside the range.
    EXPECT_EQ(verifier.size(), 64u);
    EXPECT_TRUE(alphanumeric.match(QString::fromStdString(verifier)).hasMatch());
    // Ties the two requests together: hashing the verifier from the token request must give the
    // challenge sent earlier in the authorize URL.
    EXPECT_EQ(codeChallengeS256(QString::fromStdString(verifier)).toStdString(),
              field(query, "code_challenge"));

    // A profile request: the name as one percent-encoded segment, bearer token, JSON body exactly.
    service().clearRequests();
    PFXProfile device =
        runTask(PFXProfile::requestProfile(Api::instance(), QString::fromUtf8("Mein Rechner/Ärger ß")));
    auto apiRequests = requests("api");
    ASSERT_EQ(apiRequests.size(), 1u);
    EXPECT_EQ(apiRequests[0].method, "POST");
    // The slash inside the name becomes %2F, otherwise the path would gain a segment. Spaces
    // become %20 here, not "+" as in the form bodies, and each umlaut gives two escapes, one per
    // UTF-8 byte: "Ä" is C3 84, hence %C3%84.
    EXPECT_EQ(apiRequests[0].target, "/api/profile/Mein%20Rechner%2F%C3%84rger%20%C3%9F");
    EXPECT_EQ(apiRequests[0].header("authorization"), "Bearer " + api().accessToken()->toStdString());
    EXPECT_EQ(apiRequests[0].header("content-type"), "application/json; charset=utf-8");
    // Compared as text and not as parsed JSON, so the order of the members and the absence of
    // spaces count as well.
    EXPECT_EQ(apiRequests[0].body,
              R"({"format":"pkcs12","deviceType":"Linux","allowAuth":true,"sendRadiusCA":true})");
    EXPECT_EQ(device.name, QString::fromUtf8("Mein Rechner/Ärger ß"));

    // Rename, update, list, realm, status, revoke: paths, methods, bodies.
    service().clearRequests();
    runTask(device.setName(Api::instance(), QString::fromUtf8("Neuer Näme")));
    runTask(device.update(Api::instance()));
    runTask(Profile::getUserProfiles(Api::instance()));
    runTask(Realm::getRealmSettings(Api::instance()));
    runTask(AccountStatus::getUserAccountStatus(Api::instance()));
    // Revoking comes last, because the rename and the update before it need a profile that still
    // exists.
    runTask(device.revoke(Api::instance()));
    apiRequests = requests("api");
    const std::string profilePath = "/api/profile/" + device.serial.toStdString();
    // The same order as the calls above, since entries are compared by index. Creating a profile
    // puts its name in the path; these requests address it by serial.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"PUT", profilePath},  {"GET", profilePath},        {"GET", "/api/profile"},
        {"GET", "/api/realm"}, {"GET", "/api/user/status"}, {"DELETE", profilePath}};
    ASSERT_EQ(apiRequests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first + " " + expected[i].second);
        EXPECT_EQ(apiRequests[i].method, expected[i].first);
        EXPECT_EQ(apiRequests[i].target, expected[i].second);
        EXPECT_EQ(apiRequests[i].header("authorization"), "Bearer " + api().accessToken()->toStdString());
        // Only the rename at index 0 sends a body. The others must have neither a body nor a
        // content type.
        if (i > 0) {
            EXPECT_EQ(apiRequests[i].body, "");
            EXPECT_EQ(apiRequests[i].header("content-type"), std::nullopt);
        }
    }
    EXPECT_EQ(apiRequests[0].body, "{\"name\":\"Neuer N\xC3\xA4me\"}");
    EXPECT_EQ(apiRequests[0].header("content-type"), "application/json; charset=utf-8");
    EXPECT_TRUE(requests("auth").empty()); // the access token was valid throughout
}

TEST_F(SignInTest, CallbackFailuresEndTheSignInBeforeAnyTokenRequest) {
    // Makes a rewriter that removes one parameter from the callback URL. The name is captured by
    // value, because the returned function is called after the argument it came from is gone.
    const auto dropParameter = [](const QString& name) {
        return [name](QUrl url) {
            QUrlQuery query(url);
            query.removeAllQueryItems(name);
            url.setQuery(query);
            return url;
        };
    };
    // Adds a parameter and leaves the rest alone, so the callback in the "error beside a valid
    // code" case still has its code and state. The error must win over them.
    const auto addParameter = [](const QString& name, const QString& value) {
        return [name, value](QUrl url) {
            QUrlQuery query(url);
            query.addQueryItem(name, value);
            url.setQuery(query);
            return url;
        };
    };
    struct Case {
        const char* name;
        test::BrowserSignInWindow::Behaviour behaviour;
        std::function<QUrl(QUrl)> rewrite;
        const char* message;
    };
    using Behaviour = test::BrowserSignInWindow::Behaviour;
    // A nullptr rewriter leaves the callback as it is. The foreign state in the third case has 12
    // characters like a real one, so it can be told apart only by its value.
    const Case cases[] = {
        {"the user denies", Behaviour::deny, nullptr, "Error during authentication: access_denied"},
        {"an error beside a valid code", Behaviour::signIn,
         addParameter(QStringLiteral("error"), QStringLiteral("server_error")),
         "Error during authentication: server_error"},
        {"another state", Behaviour::signIn,
         [](QUrl url) {
             QUrlQuery query(url);
             query.removeAllQueryItems(QStringLiteral("state"));
             query.addQueryItem(QStringLiteral("state"), QStringLiteral("abcdefghijkl"));
             url.setQuery(query);
             return url;
         },
         "Invalid state parameter"},
        {"no state", Behaviour::signIn, dropParameter(QStringLiteral("state")), "Invalid state parameter"},
        {"no code", Behaviour::signIn, dropParameter(QStringLiteral("code")),
         "No code parameter in response"},
    };
    ASSERT_FALSE(init());
    // All cases run on the same client, so each one also shows that the failed sign-in before it
    // did not block a new attempt.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window().setBehaviour(c.behaviour);
        window().setCallbackRewriter(c.rewrite);
        service().clearRequests();
        const auto error = failureOf<PlainException>(api().authenticateUser(window()));
        // what() puts "Exception: " in front of the text, whereas message(), used further below,
        // gives the text alone.
        EXPECT_EQ(std::string(error.what()), std::string("Exception: ") + c.message);
        for (const auto& request : requests("auth")) {
            EXPECT_NE(request.target, "/oauth/token");
        }
        EXPECT_EQ(api().accessToken(), std::nullopt);
        EXPECT_EQ(stored(SecretStoreKeys::accessToken), std::nullopt);
    }

    // The service's own refusal reaches the client the same way.
    window().setBehaviour(Behaviour::signIn);
    // Removes the rewriter of the last case, which would otherwise go on dropping the code from
    // the callback.
    window().setCallbackRewriter(nullptr);
    auto scenario = service().scenario();
    scenario.denySignIn = true;
    service().setScenario(scenario);
    EXPECT_EQ(failureOf<PlainException>(api().authenticateUser(window())).message(),
              QStringLiteral("Error during authentication: access_denied"));
}

// The state is left intact, so the callback passes the client's own checks and the refusal comes
// from the token endpoint. The body of that answer must appear complete in the message.
TEST_F(SignInTest, RefusedTokenRequestFailsWithTheServicesAnswer) {
    ASSERT_FALSE(init());
    window().setCallbackRewriter([](QUrl url) {
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("code"), QStringLiteral("no-such-code"));
        url.setQuery(query);
        return url;
    });
    const auto error = failureOf<PlainException>(api().authenticateUser(window()));
    EXPECT_EQ(
        error.message(),
        QStringLiteral(
            R"(Error during token request: {"error":"invalid_grant","error_description":"unknown authorization code"})"));
    EXPECT_EQ(api().accessToken(), std::nullopt);
    EXPECT_EQ(stored(SecretStoreKeys::refreshToken), std::nullopt);

    // An answer without a refresh token fails at that member; nothing is stored.
    window().setCallbackRewriter(nullptr);
    // The status is 200, so this answer gets past the handling of refusals and fails only when its
    // members are read.
    service().forceNext({.path = "/oauth/token",
                         .kind = devservice::ForcedAnswer::Kind::status,
                         .status = 200,
                         .body = R"({"access_token":"a.b.c","id_token":"d.e.f"})"});
    EXPECT_THROW(runTask(api().authenticateUser(window())), FormatError);
    EXPECT_EQ(stored(SecretStoreKeys::accessToken), std::nullopt);
}

// A closed window and a missing browser are told apart by exception type. Neither may be turned
// into another error, and in neither case has the service seen a request.
TEST_F(SignInTest, WindowFailuresPassThroughUnchanged) {
    ASSERT_FALSE(init());
    window().setBehaviour(test::BrowserSignInWindow::Behaviour::close);
    EXPECT_EQ(failureOf<PlatformException>(api().authenticateUser(window())).code(),
              PlatformException::canceled);
    window().setBehaviour(test::BrowserSignInWindow::Behaviour::missingBrowser);
    failureOf<StateError>(api().authenticateUser(window()));
    EXPECT_TRUE(requests("auth").empty());
}

// The ID token must carry the nonce that this sign-in sent: one without it, or with another sign-in's,
// is refused before any token is kept.
TEST_F(SignInTest, IdTokenWithoutThisSignInsNonceIsRefused) {
    ASSERT_FALSE(init());
    // Builds a token of three parts joined by dots, the first two in base64url without padding, so
    // that the client can decode the payload chosen by each case.
    const auto token = [](const char* payload) {
        const auto part = [](const QByteArray& json) {
            return QString::fromLatin1(
                json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        return part(R"({"alg":"RS256","typ":"JWT"})") + "." + part(payload) + ".c2lnbmF0dXJl";
    };
    // In order: no nonce, one from elsewhere, an empty one, and a number where a string belongs.
    // The expiry lies far ahead in each, so it cannot be the reason for the refusal.
    const QString wrongNonces[] = {
        token(R"({"sub":"someone","exp":4102444800})"),
        token(R"({"sub":"someone","exp":4102444800,"nonce":"AAAAAAAAAAAA"})"),
        token(R"({"sub":"someone","exp":4102444800,"nonce":""})"),
        token(R"({"sub":"someone","exp":4102444800,"nonce":12})"),
    };
    for (const QString& idToken : wrongNonces) {
        SCOPED_TRACE(idToken.toStdString());
        const nlohmann::json answer = {{"access_token", token(R"({"exp":4102444800})").toStdString()},
                                       {"refresh_token", token(R"({"exp":4102444800})").toStdString()},
                                       {"id_token", idToken.toStdString()}};
        service().forceNext({.path = "/oauth/token",
                             .kind = devservice::ForcedAnswer::Kind::status,
                             .status = 200,
                             .body = answer.dump()});
        EXPECT_EQ(failureOf<PlainException>(api().authenticateUser(window())).message(),
                  QStringLiteral("Invalid nonce in the ID token"));
        EXPECT_EQ(api().accessToken(), std::nullopt);
        EXPECT_EQ(api().idToken(), std::nullopt);
        EXPECT_EQ(stored(SecretStoreKeys::accessToken), std::nullopt);
        EXPECT_EQ(stored(SecretStoreKeys::idToken), std::nullopt);
    }

    // The service's own answer carries the nonce that the last authorize URL sent, and is accepted.
    runTask(api().authenticateUser(window()));
    const auto auth = requests("auth");
    ASSERT_FALSE(auth.empty());
    // The log still holds the authorize requests of the four refused sign-ins, each with its own
    // nonce. Overwriting on each match leaves the last one, which belongs to the sign-in that
    // succeeded.
    std::string authorize;
    for (const auto& request : auth) {
        if (request.target.starts_with("/oauth/authorize?")) {
            authorize = request.target.substr(request.target.find('?') + 1);
        }
    }
    ASSERT_TRUE(api().idToken());
    EXPECT_EQ(decodeTokenPayload(*api().idToken())["nonce"].get<std::string>(), field(authorize, "nonce"));
}

} // namespace
