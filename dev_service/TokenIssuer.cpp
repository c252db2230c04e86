/*
 * Builds and checks tokens of the form header.claims.signature, where the signature is an HMAC
 * over the first two parts as encoded. Minting and verifying share one key, so a token stops
 * verifying when the key changes. The kind is stored in "token_use", which lets verify refuse a
 * refresh token offered as an access token. The issuer is written at minting but not compared in
 * verify, so setIssuer has to be called before the first token is minted.
 */
#include "dev_service/TokenIssuer.h"

#include "dev_service/DemoAccount.h"
#include "dev_service/Encoding.h"
#include "dev_service/Pki.h"

#include <QByteArray>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace devservice {

namespace {

const char* kindName(TokenKind kind) {
    switch (kind) {
    case TokenKind::access:
        return "access";
    case TokenKind::refresh:
        return "refresh";
    case TokenKind::id:
        return "id";
    }
    return "";
}

// Returns raw bytes, not text. The buffer has room for the largest digest and is then cut to the
// length OpenSSL reports, 32 bytes for SHA-256.
std::string hmacSha256(std::string_view key, std::string_view data) {
    std::string out(EVP_MAX_MD_SIZE, '\0');
    std::size_t length = 0;
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                   reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                   reinterpret_cast<unsigned char*>(out.data()), out.size(), &length)) {
        throwOpenSslError("HMAC-SHA256 failed");
    }
    out.resize(length);
    return out;
}

} // namespace

TokenIssuer::TokenIssuer(std::string signingKey)
    : m_signingKey(std::move(signingKey)) {}

std::string TokenIssuer::sign(std::string_view signingInput) const {
    return base64UrlEncode(hmacSha256(m_signingKey, signingInput));
}

std::string TokenIssuer::mint(TokenKind kind, const TokenGrant& grant, std::chrono::seconds lifetime) const {
    const auto now = std::chrono::system_clock::now();
    nlohmann::ordered_json claims;
    claims["iss"] = m_issuer;
    claims["sub"] = grant.subject;
    claims["aud"] = grant.clientId;
    claims["iat"] = unixSeconds(now);
    // A negative lifetime gives a token that is expired from the start: issued at 1000 with -60,
    // "exp" is 940.
    claims["exp"] = unixSeconds(now + lifetime);
    claims["jti"] = randomToken(12);
    claims["token_use"] = kindName(kind);
    // User details go into ID tokens alone; access and refresh tokens carry the client and the
    // granted scope instead.
    if (kind == TokenKind::id) {
        if (!grant.nonce.empty()) {
            claims["nonce"] = grant.nonce;
        }
        claims["pairwise_id"] = pairwiseId(grant.subject);
        claims["name"] = demo::userName;
        claims["email"] = demo::email;
    } else {
        claims["client_id"] = grant.clientId;
        claims["scope"] = grant.scope;
    }
    const nlohmann::ordered_json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const auto signingInput = base64UrlEncode(header.dump()) + "." + base64UrlEncode(claims.dump());
    return signingInput + "." + sign(signingInput);
}

TokenTriple TokenIssuer::mintTriple(const TokenGrant& grant, const TokenLifetimes& lifetimes) const {
    return {mint(TokenKind::access, grant, lifetimes.access),
            mint(TokenKind::refresh, grant, lifetimes.refresh), mint(TokenKind::id, grant, lifetimes.id)};
}

nlohmann::json TokenIssuer::verify(std::string_view token, TokenKind kind) const {
    const auto firstDot = token.find('.');
    const auto lastDot = token.rfind('.');
    // Refuses text without a dot and text with just one, such as "a.b", where both searches find
    // the same position.
    if (firstDot == std::string_view::npos || firstDot == lastDot) {
        throw InvalidToken("the token is not a JWT");
    }
    const auto signingInput = token.substr(0, lastDot);
    const auto expected = sign(signingInput);
    const auto given = token.substr(lastDot + 1);
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both.
    // Its running time does not reveal where the first difference is.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0) {
        throw InvalidToken("the token's signature is not valid");
    }
    const auto payload = base64UrlDecode(token.substr(firstDot + 1, lastDot - firstDot - 1));
    if (!payload) {
        throw InvalidToken("the token's payload is not Base64url");
    }
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
    // so fails the next check.
    auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer() ||
        !claims.contains("token_use") || !claims["token_use"].is_string() || !claims.contains("sub") ||
        !claims["sub"].is_string()) {
        throw InvalidToken("the token's claims are malformed");
    }
    if (claims["token_use"].get<std::string>() != kindName(kind)) {
        throw InvalidToken(std::string("the token is no ") + kindName(kind) + " token");
    }
    // The second named by "exp" still counts as valid: with "exp" 1000, the token passes at 1000
    // and fails at 1001.
    if (unixSeconds(std::chrono::system_clock::now()) > claims["exp"].get<std::int64_t>()) {
        throw InvalidToken("the token has expired");
    }
    return claims;
}

std::string TokenIssuer::pairwiseId(const std::string& subject) const {
    // The prefix keeps this input distinct from the token text signed with the same key. The first
    // 16 digest bytes become 32 hex digits.
    const auto digest = hmacSha256(m_signingKey, "pairwise:" + subject);
    return QByteArray(digest.data(), 16).toHex().toStdString();
}

} // namespace devservice
