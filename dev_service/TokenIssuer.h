#pragma once

// Mints and checks the service's tokens: JWTs signed with HMAC-SHA256 under a key of the service, so
// that it can check its own bearer tokens.

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace devservice {

enum class TokenKind { access, refresh, id };

struct TokenLifetimes {
    std::chrono::seconds access{3600};
    std::chrono::seconds refresh{30 * 24 * 3600};
    std::chrono::seconds id{3600};

    bool operator==(const TokenLifetimes&) const = default;
};

// Who a token is for and what it allows.
struct TokenGrant {
    std::string subject;
    std::string clientId;
    std::string scope;
    std::string nonce; // ID token only; empty for none
};

struct TokenTriple {
    std::string accessToken;
    std::string refreshToken;
    std::string idToken;
};

class InvalidToken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TokenIssuer {
public:
    explicit TokenIssuer(std::string signingKey);
    // The "iss" claim: the sign-in server's address, known once it listens.
    void setIssuer(std::string issuer) { m_issuer = std::move(issuer); }

    std::string mint(TokenKind kind, const TokenGrant& grant, std::chrono::seconds lifetime) const;
    TokenTriple mintTriple(const TokenGrant& grant, const TokenLifetimes& lifetimes) const;

    // The claims of a token of `kind` that this issuer signed and that has not expired; throws
    // InvalidToken with the reason otherwise.
    nlohmann::json verify(std::string_view token, TokenKind kind) const;

    // The user's pairwise identifier, stable for one state directory.
    std::string pairwiseId(const std::string& subject) const;

private:
    std::string sign(std::string_view signingInput) const;

    std::string m_signingKey;
    std::string m_issuer;
};

} // namespace devservice
