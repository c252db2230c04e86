/*
 * Talks to the development service as a client would and unpacks its answers. A sign-in runs from
 * authorizeParameters through the form on the page to the redirect, whose code signInForTokens
 * exchanges for tokens. The connections take their ports and CA file from the shared m_service,
 * which must be running by then. signInPage, signInForTokens and requestProfile record a failure
 * and return an empty value when a request goes wrong, so a caller continues and has to cope with
 * missing members.
 */
#include "DevServiceTestSupport.h"

#include "dev_service/Encoding.h"

#include <QUrl>
#include <QUrlQuery>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <regex>

namespace devtest {

namespace {

// Trusts the given CA file and keeps verification on, so a request over this client also checks
// the server's certificate for "localhost".
httplib::Client httpsClient(int port, const std::filesystem::path& caFile) {
    httplib::Client client("https://localhost:" + std::to_string(port));
    client.set_ca_cert_path(caFile.string());
    client.enable_server_certificate_verification(true);
    // Callers pass targets that are already percent-encoded. Encoding them again would turn "%2F"
    // into "%252F" and change the profile name.
    client.set_url_encode(false);
    client.set_read_timeout(30, 0);
    return client;
}

} // namespace

httplib::Client ServiceTest::authClient() const {
    return httpsClient(m_service->authPort(), m_service->caFile());
}

httplib::Client ServiceTest::apiClient() const {
    return httpsClient(m_service->apiPort(), m_service->caFile());
}

// Plain HTTP on the loopback address, so no CA file is involved.
httplib::Client ServiceTest::controlClient() const {
    httplib::Client client("http://127.0.0.1:" + std::to_string(m_service->controlPort()));
    client.set_url_encode(false);
    return client;
}

// Returns a list that a test can alter before it goes to authorizeTarget;
// TokenWithoutTheScopeIsRefused replaces the scope that way. signInForCode expects the state value
// back, so the two must stay in step.
Parameters ServiceTest::authorizeParameters(const std::string& challenge) const {
    return {{"client_id", "264187013378512384.velumi.auth"},
            {"response_type", "code"},
            {"redirect_uri", "velumi://callback"},
            {"state", "state12chars"},
            {"nonce", "nonce12chars"},
            {"reponse_mode", "query"},
            {"code_challenge_method", "S256"},
            {"code_challenge", challenge},
            {"scope",
             "openid offline_access profile.create profile.delete profile.read profile.modify realm.read"}};
}

std::string ServiceTest::authorizeTarget(const Parameters& parameters) {
    return "/oauth/authorize?" + formEncode(parameters);
}

// Loads the sign-in page, takes the request value out of the form that fits the action, posts it
// back and returns the query of the redirect. Problems are recorded as test failures, with an
// empty map where no answer or form is available.
std::map<std::string, std::string> ServiceTest::signInPage(const std::string& target,
                                                           const std::string& action) {
    auto client = authClient();
    const auto page = client.Get(target);
    if (!page) {
        ADD_FAILURE() << "the sign-in page did not load: " << httplib::to_string(page.error());
        return {};
    }
    // The service can answer with a redirect straight away instead of a page; its query is then
    // already the result.
    if (page->status == 302) {
        return queryOf(page->get_header_value("Location"));
    }
    EXPECT_EQ(page->status, 200) << page->body;
    std::smatch match;
    // "approve" looks for the form with the id "signin", any other action for "deny". The pattern
    // uses [\s\S] because "." does not match a line break, and the lazy *? stops at the first
    // request field after the form's opening.
    const std::regex form("<form id=\"" + std::string(action == "approve" ? "signin" : "deny") +
                          "\"[\\s\\S]*?name=\"request\" value=\"([^\"]+)\"");
    if (!std::regex_search(page->body, match, form)) {
        ADD_FAILURE() << "no sign-in form on the page";
        return {};
    }
    const auto submitted =
        client.Post("/oauth/authorize", formEncode({{"request", match[1]}, {"action", action}}),
                    "application/x-www-form-urlencoded");
    if (!submitted) {
        ADD_FAILURE() << "the sign-in form could not be sent";
        return {};
    }
    // The client does not follow redirects by default, so the 302 and its Location stay readable.
    // The target uses the application's own scheme, which HTTP could not follow anyway.
    EXPECT_EQ(submitted->status, 302) << submitted->body;
    const auto location = submitted->get_header_value("Location");
    EXPECT_TRUE(location.starts_with("velumi://callback?")) << location;
    return queryOf(location);
}

std::string ServiceTest::signInForCode(const std::string& verifier) {
    const auto callback = signInPage(authorizeTarget(authorizeParameters(s256Challenge(verifier))));
    // Looks before it reads: signInPage may have returned an empty map, and at() would throw on
    // it. A missing code becomes an empty string in the same way.
    EXPECT_EQ(callback.count("state") ? callback.at("state") : "", "state12chars");
    return callback.count("code") ? callback.at("code") : std::string();
}

httplib::Result ServiceTest::tokenRequest(const Parameters& fields) {
    auto client = authClient();
    return client.Post("/oauth/token", formEncode(fields),
                       "application/x-www-form-urlencoded; charset=utf-8");
}

// Uses verifier64 twice: its hash goes into the authorization request, the verifier itself into
// the exchange. If the sign-in gave no code, the exchange is still sent with an empty one and is
// then reported as failed.
nlohmann::json ServiceTest::signInForTokens() {
    const auto code = signInForCode(verifier64);
    const auto answer = tokenRequest({{"grant_type", "authorization_code"},
                                      {"code", code},
                                      {"client_id", "264187013378512384.velumi.auth"},
                                      {"code_verifier", verifier64},
                                      {"redirect_uri", "velumi://callback"}});
    if (!answer || answer->status != 200) {
        ADD_FAILURE() << "the code exchange failed: "
                      << (answer ? answer->body : httplib::to_string(answer.error()));
        return nlohmann::json::object();
    }
    return nlohmann::json::parse(answer->body);
}

// Puts encodedName into the path unchanged, so the caller must have percent-encoded it. Returns
// the "data" member of the answer, or an empty object after a failure, on which a caller's at()
// throws.
nlohmann::json ServiceTest::requestProfile(const std::string& accessToken, const std::string& encodedName) {
    auto client = apiClient();
    const auto answer =
        client.Post("/api/profile/" + encodedName, bearer(accessToken),
                    R"({"format":"pkcs12","deviceType":"Linux","allowAuth":true,"sendRadiusCA":true})",
                    "application/json; charset=utf-8");
    if (!answer || answer->status != 200) {
        ADD_FAILURE() << "the profile request failed: "
                      << (answer ? answer->body : httplib::to_string(answer.error()));
        return nlohmann::json::object();
    }
    return nlohmann::json::parse(answer->body).at("data");
}

// The S256 method of PKCE: the server repeats this calculation on the verifier it gets at the
// exchange and compares the result with the challenge from the authorization request.
std::string s256Challenge(const std::string& verifier) {
    return devservice::base64UrlEncode(devservice::sha256(verifier));
}

std::string formEncode(const Parameters& parameters) {
    std::string text;
    for (const auto& [name, value] : parameters) {
        // Encoding has to come before the replacement below, or the new "+" would itself be
        // encoded. Example: "openid realm.read" becomes "openid%20realm.read" and then
        // "openid+realm.read".
        auto encoded = devservice::percentEncode(value);
        // Form encoding writes a space as "+".
        for (auto at = encoded.find("%20"); at != std::string::npos; at = encoded.find("%20", at)) {
            encoded.replace(at, 3, "+");
        }
        text += (text.empty() ? "" : "&") + devservice::percentEncode(name) + "=" + encoded;
    }
    return text;
}

std::map<std::string, std::string> queryOf(const std::string& url) {
    std::map<std::string, std::string> result;
    const QUrlQuery query(QUrl(QString::fromStdString(url)));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        // If a name occurs more than once, the last value wins. QUrlQuery does not read "+" as a
        // space, so a plus sign stays as it is.
        result[name.toStdString()] = value.toStdString();
    }
    return result;
}

// Takes the part between the two dots without checking the signature. For "aa.bbb.cc" the dots are
// at 2 and 6, so substr(3, 3) yields "bbb". A payload that is not Base64url gives a null JSON
// value; one that decodes to something other than JSON makes parse throw.
nlohmann::json jwtPayload(const std::string& token) {
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    const auto payload = devservice::base64UrlDecode(token.substr(first + 1, second - first - 1));
    return payload ? nlohmann::json::parse(*payload) : nlohmann::json();
}

KeyAndCertificate openPkcs12(const std::string& der, const std::string& password) {
    // d2i_PKCS12 moves the pointer it is given past the data it has read, so it works on this
    // separate variable.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    Pkcs12Ptr bundle(d2i_PKCS12(nullptr, &bytes, static_cast<long>(der.size())));
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* others = nullptr;
    if (!bundle || !PKCS12_parse(bundle.get(), password.c_str(), &key, &certificate, &others)) {
        // Empties OpenSSL's error queue, so that this failure does not turn up in a later,
        // unrelated call.
        ERR_clear_error();
        return {};
    }
    X509StackPtr rest(others);
    if (!certificate && rest && sk_X509_num(rest.get()) > 0) {
        // The shift takes the certificate out of the stack and makes this function its owner. The
        // stack then frees just the remaining ones, and the certificate is not freed twice.
        certificate = sk_X509_shift(rest.get());
    }
    return {EvpPkeyPtr(key), X509Ptr(certificate)};
}

std::string pemOf(X509* certificate) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // The memory belongs to the BIO and has no terminating zero, so it is copied by length before
    // the BIO is freed on return.
    return std::string(data, static_cast<std::size_t>(length));
}

// Removes the two marker lines but leaves the line breaks between the Base64 lines. The grant
// tests expect 200 for this text and 400 for the same text with its markers.
std::string certificateBody(X509* certificate) {
    auto pem = pemOf(certificate);
    for (const std::string marker : {"-----BEGIN CERTIFICATE-----", "-----END CERTIFICATE-----"}) {
        pem.erase(pem.find(marker), marker.size());
    }
    return pem;
}

// Reverses the certificate grant's encryption in two stages: the device's RSA key recovers one AES
// key, and that key opens the three tokens. Tokens come back in the fixed order of the member
// list, on which callers rely when they index the result.
std::vector<std::string> decryptCertificateGrant(const nlohmann::json& answer, EVP_PKEY* key) {
    const auto encryptedKey =
        devservice::base64Decode(answer.at("encryption_key").get<std::string>()).value();
    EvpPkeyCtxPtr rsa(EVP_PKEY_CTX_new(key, nullptr));
    EVP_PKEY_decrypt_init(rsa.get());
    EVP_PKEY_CTX_set_rsa_padding(rsa.get(), RSA_PKCS1_PADDING);
    std::string aesKey(512, '\0');
    // Holds the buffer's capacity on the way in and the key's real length on the way out. 512
    // bytes are enough for an RSA key of up to 4096 bits.
    std::size_t aesKeyLength = aesKey.size();
    if (EVP_PKEY_decrypt(rsa.get(), reinterpret_cast<unsigned char*>(aesKey.data()), &aesKeyLength,
                         reinterpret_cast<const unsigned char*>(encryptedKey.data()),
                         encryptedKey.size()) <= 0) {
        ADD_FAILURE() << "the AES key does not decrypt with the device's key";
        return {};
    }
    aesKey.resize(aesKeyLength);
    // The length of the recovered key selects the cipher: 16 bytes for AES-128, 24 for AES-192,
    // otherwise AES-256.
    const EVP_CIPHER* cipher = aesKeyLength == 16   ? EVP_aes_128_cbc()
                               : aesKeyLength == 24 ? EVP_aes_192_cbc()
                                                    : EVP_aes_256_cbc();
    std::vector<std::string> tokens;
    for (const char* member : {"access_token", "refresh_token", "id_token"}) {
        const auto bytes = devservice::base64Decode(answer.at(member).get<std::string>()).value();
        EvpCipherCtxPtr aes(EVP_CIPHER_CTX_new());
        // The first 16 bytes of each token are the initialisation vector, and the ciphertext
        // follows them.
        EVP_DecryptInit_ex(aes.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(aesKey.data()),
                           reinterpret_cast<const unsigned char*>(bytes.data()));
        std::string plain(bytes.size(), '\0');
        int written = 0;
        int last = 0;
        auto* out = reinterpret_cast<unsigned char*>(plain.data());
        // Skips the vector. Example: a text of 20 bytes is padded to 32, so the message has 48
        // bytes. This call writes 16 and holds back the last block, the final call writes the
        // remaining 4, and the resize below cuts the buffer to 20.
        EVP_DecryptUpdate(aes.get(), out, &written, reinterpret_cast<const unsigned char*>(bytes.data()) + 16,
                          static_cast<int>(bytes.size() - 16));
        // The final call checks the padding, so a wrong key usually shows up here. The loop
        // continues afterwards, and the list keeps its three entries.
        if (EVP_DecryptFinal_ex(aes.get(), out + written, &last) != 1) {
            ADD_FAILURE() << member << " does not decrypt";
        }
        plain.resize(static_cast<std::size_t>(written + last));
        tokens.push_back(plain);
    }
    return tokens;
}

} // namespace devtest
