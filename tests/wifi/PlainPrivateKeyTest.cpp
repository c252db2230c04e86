// The reader of plain private key PEMs that keeps the key's Base64 and DER in OpenSSL's secure
// memory: it reads the PEM frame itself, so each case is checked against OpenSSL's own PEM reader.

#include "platform/handles/PlainPrivateKey.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <string>

namespace {

EvpPkeyPtr newKey() {
    return EvpPkeyPtr(EVP_EC_gen("P-256"));
}

std::string pemOf(EVP_PKEY* key, bool traditional, const EVP_CIPHER* cipher = nullptr) {
    const BioPtr bio(BIO_new(BIO_s_mem()));
    char password[] = "pw-1234";
    const int written =
        traditional
            ? PEM_write_bio_PrivateKey_traditional(bio.get(), key, cipher,
                                                   reinterpret_cast<unsigned char*>(password), cipher ? 7 : 0,
                                                   nullptr, nullptr)
            : PEM_write_bio_PrivateKey(bio.get(), key, cipher, reinterpret_cast<unsigned char*>(password),
                                       cipher ? 7 : 0, nullptr, nullptr);
    EXPECT_EQ(written, 1);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

TEST(PlainPrivateKeyTest, ReadsWhatOpenSslReadsAndNothingElse) {
    const EvpPkeyPtr key = newKey();
    ASSERT_TRUE(key);
    const std::string pkcs8 = pemOf(key.get(), false);
    const std::string traditional = pemOf(key.get(), true);
    struct Case {
        const char* what;
        std::string pem;
        bool isKey;
    };
    const Case cases[] = {
        {"PKCS#8", pkcs8, true},
        {"the traditional form", traditional, true},
        {"CRLF line ends", replaced(pkcs8, "\n", "\r\n"), true},
        {"text before the block", "Bag Attributes\n    friendlyName: device\n" + pkcs8, true},
        {"an encrypted PKCS#8 key", pemOf(key.get(), false, EVP_aes_256_cbc()), false},
        {"an encrypted traditional key (headers)", pemOf(key.get(), true, EVP_aes_256_cbc()), false},
        {"no end line", pkcs8.substr(0, pkcs8.find("-----END")), false},
        {"another end line", replaced(pkcs8, "-----END PRIVATE KEY-----", "-----END CERTIFICATE-----"),
         false},
        {"a Base64 character missing", std::string(pkcs8).erase(pkcs8.find('\n') + 5, 1), false},
        {"BEGIN inside a line", "x-----BEGIN PRIVATE KEY-----\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        const EvpPkeyPtr read = readPlainPrivateKey(c.pem.data(), c.pem.size());
        // OpenSSL's own reader (no password: an encrypted key does not open).
        const BioPtr bio(BIO_new_mem_buf(c.pem.data(), static_cast<int>(c.pem.size())));
        char empty[] = "";
        const EvpPkeyPtr reference(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, empty));
        EXPECT_EQ(read != nullptr, c.isKey) << c.what;
        EXPECT_EQ(reference != nullptr, c.isKey) << c.what << " (OpenSSL's own reader)";
        if (read) {
            EXPECT_EQ(EVP_PKEY_eq(read.get(), key.get()), 1) << c.what;
        }
    }
}
