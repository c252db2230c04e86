// The "client_certificate" grant: tokens encrypted for the key of a certificate that the service issued.

#include "DevServiceTestSupport.h"
#include "dev_service/Encoding.h"
#include "dev_service/Pki.h"

#include <thread>

using namespace devtest;

namespace {

constexpr const char* clientId = "264187013378512384.velumi.auth";
// The same scopes, in the same order, as authorizeParameters asks for in a browser sign-in, so
// both ways of signing in request equal rights.
constexpr const char* scope =
    "openid offline_access profile.create profile.delete profile.read profile.modify realm.read";

// Adds the two halves of the grant to the service fixture: newDevice obtains a key and certificate
// through the API, and certificateGrant presents a certificate text to the token endpoint.
class CertificateGrantTest : public ServiceTest {
protected:
    // Issues a new profile on each call. The tests call it once, so profiles().front() is their
    // device. If the bundle does not open, both pointers in the result are null.
    KeyAndCertificate newDevice() {
        const auto profile = requestProfile(m_service->mintTokens().accessToken);
        return openPkcs12(devservice::base64Decode(profile.at("data").get<std::string>()).value(), "");
    }

    // Sends the text exactly as given, so that a test can also pass PEM markers or text that is no
    // certificate.
    httplib::Result certificateGrant(const std::string& certificateText) {
        return tokenRequest({{"grant_type", "client_certificate"},
                             {"client_id", clientId},
                             {"client_certificate", certificateText},
                             {"scope", scope}});
    }
};

// The three lengths select AES-128, AES-192 and AES-256 for the answer. One certificate serves all
// three rounds, so a grant does not use it up.
TEST_F(CertificateGrantTest, TokensDecryptWithTheIssuedKeyForEveryAesKeyLength) {
    const auto device = newDevice();
    ASSERT_TRUE(device.key && device.certificate);
    for (const int keyBytes : {16, 24, 32}) {
        SCOPED_TRACE(keyBytes);
        // Takes the current scenario, changes one field and sets it again, which leaves its other
        // settings as they were.
        auto scenario = m_service->scenario();
        scenario.certificateGrantKeyBytes = keyBytes;
        m_service->setScenario(scenario);

        const auto answer = certificateGrant(certificateBody(device.certificate.get()));
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        const auto tokens = decryptCertificateGrant(nlohmann::json::parse(answer->body), device.key.get());
        // decryptCertificateGrant returns an empty list when the AES key cannot be recovered, so
        // the size must be checked before indexing. The order is access, refresh, ID token.
        ASSERT_EQ(tokens.size(), 3u);
        EXPECT_EQ(jwtPayload(tokens[0]).at("token_use"), "access");
        EXPECT_EQ(jwtPayload(tokens[1]).at("token_use"), "refresh");
        EXPECT_FALSE(jwtPayload(tokens[2]).at("pairwise_id").get<std::string>().empty());

        // Uses the decrypted access token for a real request, which proves more than a readable
        // payload: the API must accept its signature and scope.
        auto api = apiClient();
        const auto list = api.Get("/api/profile", bearer(tokens[0]));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->status, 200);
    }
}

TEST_F(CertificateGrantTest, SignInWithTheCertificateUpdatesLastLogin) {
    const auto device = newDevice();
    const auto serial = devservice::serialHexOf(device.certificate.get());
    const auto before = m_service->profiles().front().lastLogin;
    // The comparison below is strict, so the clock has to move on between the two readings of
    // lastLogin.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto answer = certificateGrant(certificateBody(device.certificate.get()));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const auto after = m_service->profiles().front();
    EXPECT_EQ(after.serial, serial);
    EXPECT_GT(after.lastLogin, before);
}

// Uses one good certificate throughout and varies what surrounds it: first the text, then the
// scope, finally the state of its profile. The revocation must stay last, because it makes the
// certificate useless for further cases.
TEST_F(CertificateGrantTest, Refusals) {
    const auto device = newDevice();
    const auto body = certificateBody(device.certificate.get());

    // A certificate of another authority, with the same subject.
    auto foreignKey = devservice::generateRsaKey();
    const auto now = std::chrono::system_clock::now();
    // The request copies the serial of the real device certificate. A service that looked up the
    // serial alone would find a live profile, so this case passes only if the issuer is checked as
    // well.
    devservice::CertificateRequest request{.commonName = "someone",
                                           .kind = devservice::CertificateRequest::Kind::tlsClient,
                                           .dnsNames = {},
                                           .ipAddresses = {},
                                           .notBefore = now,
                                           .notAfter = now + std::chrono::hours(1),
                                           .serialHex = devservice::serialHexOf(device.certificate.get())};
    // foreignKey fills both key arguments and no issuer certificate is given, so nothing of the
    // service's own authority goes into this certificate.
    auto foreign = devservice::issueCertificate(request, foreignKey.get(), nullptr, foreignKey.get());

    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // Text that cannot be read as a bare Base64 certificate is "invalid_request"; a readable
    // certificate from the wrong authority is "invalid_grant".
    const std::vector<Case> cases = {
        {"with marker lines", pemOf(device.certificate.get()), "invalid_request"},
        {"not Base64", "%%%", "invalid_request"},
        {"not a certificate", devservice::base64Encode("hello"), "invalid_request"},
        {"other authority", certificateBody(foreign.get()), "invalid_grant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = certificateGrant(c.text);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
        EXPECT_EQ(nlohmann::json::parse(answer->body)["error"], c.error);
    }

    // Without its scope, or with a wrong one.
    auto answer = tokenRequest(
        {{"grant_type", "client_certificate"}, {"client_id", clientId}, {"client_certificate", body}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // One unknown name spoils the whole scope, even next to the valid "openid".
    answer = tokenRequest({{"grant_type", "client_certificate"},
                           {"client_id", clientId},
                           {"client_certificate", body},
                           {"scope", "openid everything"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);

    // Once revoked, the certificate signs in no more.
    auto api = apiClient();
    const auto serial = devservice::serialHexOf(device.certificate.get());
    const auto revoked = api.Delete("/api/profile/" + serial, bearer(m_service->mintTokens().accessToken));
    ASSERT_TRUE(revoked);
    ASSERT_EQ(revoked->status, 200);
    answer = certificateGrant(body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    // Status 400 is shared with the other refusals above, so the text is what shows that the
    // revocation was the reason.
    EXPECT_NE(answer->body.find("revoked"), std::string::npos);
}

// With allowAuth false the service still issues a certificate, and the bundle opens as usual; the
// refusal comes when that certificate is presented for tokens. sendRadiusCA false leaves the
// member out of the answer altogether.
TEST_F(CertificateGrantTest, ProfileRequestedWithoutAllowAuthCannotSignIn) {
    auto api = apiClient();
    const auto answer =
        api.Post("/api/profile/nosignin", bearer(m_service->mintTokens().accessToken),
                 R"({"format":"pkcs12","deviceType":"Linux","allowAuth":false,"sendRadiusCA":false})",
                 "application/json");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const auto data = nlohmann::json::parse(answer->body)["data"];
    EXPECT_FALSE(data.contains("radiusCA"));
    EXPECT_FALSE(data["authable"].get<bool>());
    const auto device = openPkcs12(devservice::base64Decode(data["data"].get<std::string>()).value(), "");
    const auto grant = certificateGrant(certificateBody(device.certificate.get()));
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->status, 400);
}

} // namespace
