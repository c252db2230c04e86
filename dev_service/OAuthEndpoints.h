#pragma once

// The sign-in server: "/oauth/authorize" with its sign-in page and "/oauth/token" with the grants
// "authorization_code" (PKCE, S256), "refresh_token" and "client_certificate".

#include "dev_service/ServiceContext.h"

#include <chrono>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>

namespace devservice {

class OAuthEndpoints {
public:
    explicit OAuthEndpoints(ServiceContext& context);

    void handle(const httplib::Request& request, httplib::Response& response);

private:
    struct PendingSignIn {
        std::string state;
        std::string nonce;
        std::string codeChallenge;
        std::string scope;
        std::chrono::steady_clock::time_point expires;
    };
    struct IssuedCode {
        PendingSignIn signIn;
        std::string subject;
        bool used = false;
    };

    // Drops sign-ins and codes past their time; the caller holds `m_mutex`.
    void forgetExpired();
    void showSignInPage(const httplib::Request& request, httplib::Response& response);
    void completeSignIn(const httplib::Request& request, httplib::Response& response);
    void token(const httplib::Request& request, httplib::Response& response);
    void authorizationCodeGrant(const httplib::Params& fields, httplib::Response& response);
    void refreshTokenGrant(const httplib::Params& fields, httplib::Response& response);
    void clientCertificateGrant(const httplib::Params& fields, httplib::Response& response);
    void sendTokens(httplib::Response& response, const TokenGrant& grant, bool withRefreshToken);

    ServiceContext& m_context;
    std::mutex m_mutex;
    std::map<std::string, PendingSignIn> m_pending;
    std::map<std::string, IssuedCode> m_codes;
};

// True for a text of space-separated scope words that are all known, none twice, "openid" among them.
bool isValidScope(const std::string& scope);

} // namespace devservice
