#include "dev_service/OAuthEndpoints.h"

#include "dev_service/DemoAccount.h"
#include "dev_service/Encoding.h"
#include "dev_service/HttpHelpers.h"
#include "dev_service/Pki.h"
#include "dev_service/SignInPage.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace devservice {

namespace {

constexpr const char* redirectUri = "velumi://callback";
// Counted from the moment the page is shown. The code inherits the same end time, so a sign-in
// approved after 9 minutes leaves its code one minute.
constexpr auto signInLifetime = std::chrono::minutes(10);

const std::set<std::string> knownScopes = {"openid",         "offline_access", "profile.create",
                                           "profile.delete", "profile.read",   "profile.modify",
                                           "realm.read"};

std::vector<std::string> scopeWords(const std::string& scope) {
    std::vector<std::string> words;
    // Extraction skips runs of whitespace, so leading, trailing or doubled spaces give no empty
    // words, and an empty scope gives an empty list.
    std::istringstream in(scope);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

bool hasScopeWord(const std::string& scope, const std::string& word) {
    // Compares whole words; a substring search would also find the word inside a longer one.
    return std::ranges::count(scopeWords(scope), word) > 0;
}

// A PKCE code challenge or verifier: only unreserved characters.
bool isUnreservedText(const std::string& text) {
    // The cast keeps std::isalnum defined for bytes above 127, which can be negative as plain
    // char.
    return std::ranges::all_of(text, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

std::string field(const httplib::Params& fields, const std::string& name) {
    // A missing field and an empty one look the same to the caller, and the checks below treat
    // both as absent. Names should already be known to be unique, because find() on a multimap
    // does not promise which of several equal entries it returns.
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// The names of `fields` that are not in `expected`, or expected names that are missing.
std::string fieldProblem(const httplib::Params& fields, const std::set<std::string>& expected) {
    for (const auto& [name, value] : fields) {
        if (!expected.contains(name)) {
            return "unexpected parameter \"" + name + "\"";
        }
    }
    // An empty value counts as missing. The set is sorted, so a code request with just grant_type
    // and client_id is told that "code" is missing, although code_verifier and redirect_uri are
    // too.
    for (const auto& name : expected) {
        if (!fields.contains(name) || fields.find(name)->second.empty()) {
            return "missing parameter \"" + name + "\"";
        }
    }
    return {};
}

std::string callbackUrl(const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string url = std::string(redirectUri) + "?";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        url += (i ? "&" : "") + parameters[i].first + "=" + percentEncode(parameters[i].second);
    }
    return url;
}

void redirectWithError(httplib::Response& response, const std::string& error, const std::string& description,
                       const std::string& state) {
    std::vector<std::pair<std::string, std::string>> parameters = {{"error", error},
                                                                   {"error_description", description}};
    // The state is empty here when the request is refused for lacking it, or for its response_type
    // before the state was checked.
    if (!state.empty()) {
        parameters.emplace_back("state", state);
    }
    response.set_redirect(callbackUrl(parameters), 302);
}

} // namespace

// Compares the word list with the set made from it to find repeats: "openid openid" has two words
// but one unique entry and fails. The words may come in any order.
bool isValidScope(const std::string& scope) {
    const auto words = scopeWords(scope);
    const std::set<std::string> unique(words.begin(), words.end());
    return !words.empty() && unique.size() == words.size() &&
           std::ranges::all_of(words, [](const std::string& w) { return knownScopes.contains(w); }) &&
           unique.contains("openid");
}

OAuthEndpoints::OAuthEndpoints(ServiceContext& context)
    : m_context(context) {}

void OAuthEndpoints::handle(const httplib::Request& request, httplib::Response& response) {
    // The path is compared as sent, so a percent-encoded spelling of an endpoint gets the 404.
    const auto path = rawPath(request);
    if (path == "/oauth/authorize") {
        if (request.method == "GET") {
            showSignInPage(request, response);
        } else if (request.method == "POST") {
            completeSignIn(request, response);
        } else {
            sendOAuthError(response, 405, "invalid_request", "use GET or POST on /oauth/authorize");
        }
    } else if (path == "/oauth/token") {
        if (request.method == "POST") {
            token(request, response);
        } else {
            sendOAuthError(response, 405, "invalid_request", "use POST on /oauth/token");
        }
    } else {
        sendOAuthError(response, 404, "not_found", "no such endpoint on the sign-in server");
    }
}

// Called just before an entry is added, which keeps the maps from growing without a timer. Expired
// entries can linger until then, so code that reads the maps has to check the time itself. A used
// code stays until its end time, which lets a second use be told apart from an unknown code.
void OAuthEndpoints::forgetExpired() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(m_pending, [&](const auto& entry) { return entry.second.expires < now; });
    std::erase_if(m_codes, [&](const auto& entry) { return entry.second.signIn.expires < now; });
}

void OAuthEndpoints::showSignInPage(const httplib::Request& request, httplib::Response& response) {
    httplib::Params query;
    const auto queryStart = request.target.find('?');
    if (queryStart == std::string::npos || !parseForm(request.target.substr(queryStart + 1), query)) {
        sendHtml(response, 400, errorPageHtml("The sign-in request has no parameters or repeats one."));
        return;
    }
    // Without a known client and redirect there is nobody to send an error to.
    if (field(query, "client_id") != m_context.clientId) {
        sendHtml(response, 400, errorPageHtml("Unknown client_id."));
        return;
    }
    if (field(query, "redirect_uri") != redirectUri) {
        sendHtml(response, 400, errorPageHtml("The redirect_uri is not registered for this client."));
        return;
    }
    const auto state = field(query, "state");
    std::string problem;
    std::string error = "invalid_request";
    if (field(query, "response_type") != "code") {
        error = "unsupported_response_type";
        problem = "response_type must be \"code\"";
    } else if (state.empty()) {
        problem = "state is missing";
    } else if (field(query, "nonce").empty()) {
        problem = "nonce is missing";
    } else if (field(query, "reponse_mode") != "query") {
        problem = "reponse_mode must be \"query\"";
    } else if (field(query, "code_challenge_method") != "S256") {
        problem = "code_challenge_method must be \"S256\"";
    } else if (const auto challenge = field(query, "code_challenge");
               challenge.size() != 43 || !isUnreservedText(challenge)) {
        problem = "code_challenge must be a Base64url SHA-256 digest of 43 characters";
    } else if (!isValidScope(field(query, "scope"))) {
        error = "invalid_scope";
        problem = "the scope is empty, repeats a word or asks for an unknown one";
    }
    if (!problem.empty()) {
        redirectWithError(response, error, problem, state);
        return;
    }

    const auto requestId = randomToken();
    {
        const std::lock_guard lock(m_mutex);
        forgetExpired();
        m_pending[requestId] =
            PendingSignIn{state, field(query, "nonce"), field(query, "code_challenge"), field(query, "scope"),
                          std::chrono::steady_clock::now() + signInLifetime};
    }
    const auto scenario = m_context.scenario.get();
    sendHtml(
        response, 200,
        signInPageHtml(requestId, scenario.autoSubmitSignIn, scenario.signInFrame ? state : std::string()));
}

void OAuthEndpoints::completeSignIn(const httplib::Request& request, httplib::Response& response) {
    httplib::Params fields;
    if (!hasContentType(request, "application/x-www-form-urlencoded") || !parseForm(request.body, fields)) {
        sendHtml(response, 400, errorPageHtml("The sign-in form was not sent as a form."));
        return;
    }
    const auto action = field(fields, "action");
    PendingSignIn signIn;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_pending.find(field(fields, "request"));
        // forgetExpired() has not run under this lock, so the end time is checked here. An unknown
        // action also ends here, before the erase, and leaves the sign-in open for another answer.
        if (it == m_pending.end() || it->second.expires < std::chrono::steady_clock::now() ||
            (action != "approve" && action != "deny")) {
            sendHtml(response, 400,
                     errorPageHtml("This sign-in has expired or is unknown. Please start again."));
            return;
        }
        signIn = it->second;
        // Found and erased under one lock: when the same form is posted twice, the second post
        // finds nothing and cannot produce another code.
        m_pending.erase(it);
    }
    // The scenario can refuse a sign-in that the user approved, with the same answer as a real
    // denial.
    if (action == "deny" || m_context.scenario.get().denySignIn) {
        redirectWithError(response, "access_denied", "the user denied the sign-in", signIn.state);
        return;
    }
    const auto code = randomToken();
    {
        const std::lock_guard lock(m_mutex);
        forgetExpired();
        // The whole sign-in is copied into the code, because the token request is later checked
        // against its challenge and the tokens take its scope and nonce.
        m_codes[code] = IssuedCode{signIn, demo::userId, false};
    }
    response.set_redirect(callbackUrl({{"code", code}, {"state", signIn.state}}), 302);
}

// Checks the request from the outside in: headers, query, content type, form, client and then the
// grant type. A failure answers and returns, so the grant methods can rely on unique field names
// and a known client_id.
void OAuthEndpoints::token(const httplib::Request& request, httplib::Response& response) {
    if (request.has_header("Authorization")) {
        sendOAuthError(response, 400, "invalid_request", "the token endpoint takes no authorization header");
        return;
    }
    if (hasQuery(request)) {
        sendOAuthError(response, 400, "invalid_request", "token request parameters belong in the body");
        return;
    }
    httplib::Params fields;
    if (!hasContentType(request, "application/x-www-form-urlencoded")) {
        sendOAuthError(response, 400, "invalid_request",
                       "the content type must be application/x-www-form-urlencoded");
        return;
    }
    if (!parseForm(request.body, fields)) {
        sendOAuthError(response, 400, "invalid_request", "a parameter occurs more than once");
        return;
    }
    if (field(fields, "client_id") != m_context.clientId) {
        sendOAuthError(response, 401, "invalid_client", "unknown client_id");
        return;
    }
    const auto grantType = field(fields, "grant_type");
    if (grantType == "authorization_code") {
        authorizationCodeGrant(fields, response);
    } else if (grantType == "refresh_token") {
        refreshTokenGrant(fields, response);
    } else if (grantType == "client_certificate") {
        clientCertificateGrant(fields, response);
    } else {
        sendOAuthError(response, 400, "unsupported_grant_type", "unknown grant_type");
    }
}

void OAuthEndpoints::sendTokens(httplib::Response& response, const TokenGrant& grant, bool withRefreshToken) {
    // A copy, so that expires_in matches the lifetime the access token was minted with even if the
    // scenario changes in between.
    const auto lifetimes = m_context.scenario.get().tokenLifetimes;
    nlohmann::ordered_json body;
    body["access_token"] = m_context.tokens.mint(TokenKind::access, grant, lifetimes.access);
    body["token_type"] = "Bearer";
    body["expires_in"] = lifetimes.access.count();
    if (withRefreshToken) {
        body["refresh_token"] = m_context.tokens.mint(TokenKind::refresh, grant, lifetimes.refresh);
    }
    body["id_token"] = m_context.tokens.mint(TokenKind::id, grant, lifetimes.id);
    body["scope"] = grant.scope;
    sendJson(response, 200, body);
}

void OAuthEndpoints::authorizationCodeGrant(const httplib::Params& fields, httplib::Response& response) {
    if (const auto problem =
            fieldProblem(fields, {"grant_type", "code", "client_id", "code_verifier", "redirect_uri"});
        !problem.empty()) {
        sendOAuthError(response, 400, "invalid_request", problem);
        return;
    }
    IssuedCode issued;
    {
        // Look-up, check and marking happen under one lock, so of two simultaneous requests with
        // the same code just one gets past. The copy lets the remaining checks run without the
        // lock.
        const std::lock_guard lock(m_mutex);
        const auto it = m_codes.find(field(fields, "code"));
        if (it == m_codes.end()) {
            sendOAuthError(response, 400, "invalid_grant", "unknown authorization code");
            return;
        }
        if (it->second.used) {
            sendOAuthError(response, 400, "invalid_grant", "the authorization code has already been used");
            return;
        }
        // A code is good for one attempt, whatever its outcome.
        it->second.used = true;
        issued = it->second;
    }
    if (issued.signIn.expires < std::chrono::steady_clock::now()) {
        sendOAuthError(response, 400, "invalid_grant", "the authorization code has expired");
        return;
    }
    if (field(fields, "redirect_uri") != redirectUri) {
        sendOAuthError(response, 400, "invalid_grant", "redirect_uri differs from the sign-in request");
        return;
    }
    const auto verifier = field(fields, "code_verifier");
    // The challenge from the sign-in must equal the hash of the verifier sent now, which ties both
    // requests to the same client. The length is tested first: a verifier of 42 or 129 characters
    // fails without being hashed.
    if (verifier.size() < 43 || verifier.size() > 128 || !isUnreservedText(verifier) ||
        base64UrlEncode(sha256(verifier)) != issued.signIn.codeChallenge) {
        sendOAuthError(response, 400, "invalid_grant", "code_verifier does not match the code challenge");
        return;
    }
    const TokenGrant grant{issued.subject, m_context.clientId, issued.signIn.scope, issued.signIn.nonce};
    sendTokens(response, grant, hasScopeWord(grant.scope, "offline_access"));
}

void OAuthEndpoints::refreshTokenGrant(const httplib::Params& fields, httplib::Response& response) {
    if (const auto problem = fieldProblem(fields, {"grant_type", "refresh_token", "client_id"});
        !problem.empty()) {
        sendOAuthError(response, 400, "invalid_request", problem);
        return;
    }
    nlohmann::json claims;
    try {
        claims = m_context.tokens.verify(field(fields, "refresh_token"), TokenKind::refresh);
    } catch (const InvalidToken& error) {
        sendOAuthError(response, 400, "invalid_grant", error.what());
        return;
    }
    if (claims.value("client_id", "") != m_context.clientId) {
        sendOAuthError(response, 400, "invalid_grant", "the refresh token belongs to another client");
        return;
    }
    // Subject and scope come from the presented token, so a refresh cannot widen what was granted.
    // The nonce stays empty, as it belongs to a sign-in request and there is none here.
    const TokenGrant grant{
        claims["sub"].get<std::string>(), m_context.clientId, claims.value("scope", ""), {}};
    // A fresh refresh token comes along; the one presented stays valid until it expires.
    sendTokens(response, grant, true);
}

// Exchanges a client certificate for encrypted tokens. A certificate is no secret and the request
// carries no signature, so the answer does the protecting: the tokens are encrypted under a fresh
// AES key, and that key under the certificate's public key. Without the matching private key the
// answer cannot be read.
void OAuthEndpoints::clientCertificateGrant(const httplib::Params& fields, httplib::Response& response) {
    if (const auto problem = fieldProblem(fields, {"grant_type", "client_id", "client_certificate", "scope"});
        !problem.empty()) {
        sendOAuthError(response, 400, "invalid_request", problem);
        return;
    }
    const auto scope = field(fields, "scope");
    if (!isValidScope(scope)) {
        sendOAuthError(response, 400, "invalid_scope",
                       "the scope is empty, repeats a word or asks for an unknown one");
        return;
    }
    auto text = field(fields, "client_certificate");
    // Looks for PEM markers before decoding, so the client learns what to leave out instead of
    // just that the text is not a certificate.
    if (text.find("-----") != std::string::npos) {
        sendOAuthError(response, 400, "invalid_request",
                       "client_certificate is the certificate's Base64 body without its marker lines");
        return;
    }
    // The body of a PEM file is wrapped into lines, so a client may send it with its line breaks.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    const auto der = base64Decode(text);
    X509Ptr certificate;
    try {
        // Thrown to reach the same answer as a failed DER parse.
        if (!der) {
            throw std::runtime_error("not Base64");
        }
        certificate = certificateFromDer(*der);
    } catch (const std::exception&) {
        sendOAuthError(response, 400, "invalid_request", "client_certificate is not a certificate");
        return;
    }
    // This has to come before the profile look-up: a serial number is unique only within one
    // issuer, so a certificate from elsewhere could carry the serial of a known profile.
    if (!m_context.clientCa.hasIssued(certificate.get())) {
        sendOAuthError(response, 400, "invalid_grant",
                       "the certificate was not issued by this service or has expired");
        return;
    }
    const auto serial = serialHexOf(certificate.get());
    const auto profile = m_context.profiles.find(serial);
    // A serial without a profile gets the same answer as a revoked one.
    if (!profile || profile->revoked) {
        sendOAuthError(response, 400, "invalid_grant", "the certificate's profile has been revoked");
        return;
    }
    if (!profile->authable) {
        sendOAuthError(response, 400, "invalid_grant", "the profile was not requested for signing in");
        return;
    }

    // One snapshot for the whole answer, so token lifetimes, key size and expires_in agree with
    // each other.
    const auto scenario = m_context.scenario.get();
    const TokenGrant grant{profile->userId, m_context.clientId, scope, {}};
    const auto tokens = m_context.tokens.mintTriple(grant, scenario.tokenLifetimes);
    // The configured size must be 16, 24 or 32 bytes, as aesCbcEncrypt() throws for another one.
    const auto aesKey = randomBytes(static_cast<std::size_t>(scenario.certificateGrantKeyBytes));
    // X509_get_pubkey() returns a reference that the caller has to free, hence the owning pointer.
    EvpPkeyPtr publicKey(X509_get_pubkey(certificate.get()));
    // Each token gets its own initialisation vector, sent in front of the ciphertext because
    // decryption needs it. A 100-byte token is padded to 112 bytes, makes 128 with the vector and
    // 172 characters as Base64.
    const auto encrypt = [&](const std::string& token) {
        const auto iv = randomBytes(16);
        return base64Encode(iv + aesCbcEncrypt(aesKey, iv, token));
    };
    nlohmann::ordered_json body;
    body["encryption_key"] = base64Encode(rsaEncryptPkcs1(publicKey.get(), aesKey));
    body["access_token"] = encrypt(tokens.accessToken);
    body["refresh_token"] = encrypt(tokens.refreshToken);
    body["id_token"] = encrypt(tokens.idToken);
    body["token_type"] = "Bearer";
    body["expires_in"] = scenario.tokenLifetimes.access.count();
    // Comes after the encryption, so a login that fails there with an exception is not recorded.
    m_context.profiles.update(
        serial, [](ProfileRecord& p) { p.lastLogin = isoTime(std::chrono::system_clock::now()); });
    sendJson(response, 200, body);
}

} // namespace devservice
