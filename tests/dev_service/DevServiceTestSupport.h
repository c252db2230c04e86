#pragma once

// Helpers of the local provisioning service's tests: a service on free ports with its own state, an
// HTTPS client that trusts the build's CA, and the client's side of the protocols done by hand.

#include "DevServiceFixture.h"
#include "dev_service/DevService.h"
#include "platform/handles/OpenSslPtr.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace devtest {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// A running service with a fresh state directory and the CA that development builds trust.
class ServiceTest : public ::testing::Test {
protected:
    void restart() { m_service.restart(); }

    // Clients that trust the service's CA and send targets exactly as given.
    httplib::Client authClient() const;
    httplib::Client apiClient() const;
    httplib::Client controlClient() const;

    // The nine parameters of the sign-in request, in the client's order.
    Parameters authorizeParameters(const std::string& challenge) const;
    // "/oauth/authorize?..." with the parameters form-encoded.
    static std::string authorizeTarget(const Parameters& parameters);

    // Loads the sign-in page and submits its form "signin" or "deny"; gives the query parameters of
    // the redirect to velumi://callback.
    std::map<std::string, std::string> signInPage(const std::string& target,
                                                  const std::string& action = "approve");
    // A complete sign-in: gives the callback's code for `verifier`.
    std::string signInForCode(const std::string& verifier);
    // POSTs a form to /oauth/token.
    httplib::Result tokenRequest(const Parameters& fields);
    // A complete sign-in and code exchange: the token answer.
    nlohmann::json signInForTokens();

    // Requests a profile for the access token and gives the "data" member of the answer.
    nlohmann::json requestProfile(const std::string& accessToken,
                                  const std::string& encodedName = "Test%20device");
    httplib::Headers bearer(const std::string& accessToken) const {
        return {{"Authorization", "Bearer " + accessToken}};
    }

    test::DevServiceFixture m_service;
};

inline constexpr const char* verifier64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

std::string s256Challenge(const std::string& verifier);
std::string formEncode(const Parameters& parameters);
std::map<std::string, std::string> queryOf(const std::string& url);
nlohmann::json jwtPayload(const std::string& token);

struct KeyAndCertificate {
    EvpPkeyPtr key;
    X509Ptr certificate; // the key's certificate, or else the first certificate of the bundle
};
// Opens a PKCS#12 bundle with the process's OpenSSL providers.
KeyAndCertificate openPkcs12(const std::string& der, const std::string& password);
std::string pemOf(X509* certificate);
// The certificate's PEM without its two marker texts, line breaks kept: what the client sends.
std::string certificateBody(X509* certificate);
// The token texts of a certificate grant's answer, decrypted with the device's key.
std::vector<std::string> decryptCertificateGrant(const nlohmann::json& answer, EVP_PKEY* key);

} // namespace devtest
