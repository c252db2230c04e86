// The pure steps of the web sign-in and the certificate sign-in: form encoding, the PKCE challenge, the
// authorize URL, the callback checks, random texts and the decryption of the certificate grant.

#include "platform/handles/OpenSslPtr.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/src/FormEncoding.h"
#include "velumi_api_package/src/TokenCrypto.h"
#include "velumi_api_package/src/WebSignIn.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// Encodes three fields, compares the exact bytes, then reads each value back out of those bytes
// with formValue, so the two functions are held to one another as well as to fixed text.
TEST(FormEncodingTest, EncodesLikeAFormAndReadsItBack) {
    const FormFields fields{{QStringLiteral("scope"), QStringLiteral("openid offline_access")},
                            {QStringLiteral("redirect_uri"), QStringLiteral("velumi://callback")},
                            {QStringLiteral("näme"), QString::fromUtf8("a+b/c?d&e=f~g.h_i-j ü")}};
    const QByteArray encoded = formEncode(fields);
    // A space turns into "+", so a real "+" has to become "%2B" or it would read back as a space.
    // Text outside ASCII is escaped per UTF-8 byte: "ü" is the two bytes C3 BC. The characters
    // "~", ".", "_" and "-" stay as they are.
    EXPECT_EQ(encoded, "scope=openid+offline_access&redirect_uri=velumi%3A%2F%2Fcallback&"
                       "n%C3%A4me=a%2Bb%2Fc%3Fd%26e%3Df~g.h_i-j+%C3%BC");
    for (const auto& [name, value] : fields) {
        EXPECT_EQ(formValue(encoded, name), value);
    }

    // The first field of a name wins; a field without "=" is empty; "%20" and "+" are both spaces.
    const QByteArray query = "a=1&&b&c=x%20y+z&a=2";
    EXPECT_EQ(formValue(query, QStringLiteral("a")), QStringLiteral("1"));
    // The result is an optional: "b" is present with an empty value, while the missing "d" below
    // gives nullopt. The empty piece between the two "&" disturbs neither lookup.
    EXPECT_EQ(formValue(query, QStringLiteral("b")), QString());
    EXPECT_EQ(formValue(query, QStringLiteral("c")), QStringLiteral("x y z"));
    EXPECT_EQ(formValue(query, QStringLiteral("d")), std::nullopt);
}

TEST(WebSignInStepsTest, CodeChallengeIsTheBase64UrlSha256DigestWithoutPadding) {
    // Digest computed independently (Python's hashlib and base64.urlsafe_b64encode, "=" removed).
    EXPECT_EQ(codeChallengeS256(QStringLiteral(
                  "velumi-verifier-04-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRST")),
              QStringLiteral("9GL-Asi3OIlSX_XIsbouhOY6w7U3beiw1_PXWTERznk"));
    // A SHA-256 digest has 32 bytes, that is 256 bits at 6 bits per Base64 character: 43
    // characters, the last only partly used. With padding it would be 44.
    EXPECT_EQ(codeChallengeS256(Api::_getRandomString(64)).size(), 43);
}

// The base address brings a scheme, a path and a query of its own to show what is dropped: "http"
// becomes "https", "/base/path?x=1" disappears, and only host and port survive.
TEST(WebSignInStepsTest, AuthorizeUrlTakesOnlyTheAuthorityAndKeepsTheParameterOrder) {
    const QUrl url = authorizeUrl(QUrl(QStringLiteral("http://auth.example:8443/base/path?x=1")),
                                  {{QStringLiteral("client_id"), QStringLiteral("123.velumi.auth")},
                                   {QStringLiteral("reponse_mode"), QStringLiteral("query")},
                                   {QStringLiteral("redirect_uri"), QStringLiteral("velumi://callback")},
                                   {QStringLiteral("scope"), QStringLiteral("openid realm.read")}});
    // Compares the encoded form, since a decoded QUrl text could hide how "://" and the space in
    // the scope are written. Parameter names pass through letter for letter, "reponse_mode"
    // included.
    EXPECT_EQ(url.toEncoded(),
              "https://auth.example:8443/oauth/authorize?client_id=123.velumi.auth&"
              "reponse_mode=query&redirect_uri=velumi%3A%2F%2Fcallback&scope=openid+realm.read");
}

// The order is state, then error, then code, and the first check that fails decides the message.
// With "code=c0de&state=s1&error=access_denied" the state matches, so the error is reported
// although a code is present.
TEST(WebSignInStepsTest, CallbackChecksInOrder) {
    struct Case {
        const char* callback;
        const char* outcome; // the code, or the message of the PlainException
        bool fails;
    };
    // The rows with "S1", "s" and "s1x" show that the state must match in case and in length, not
    // just by prefix. A missing and an empty state are refused like a wrong one. "a%2Bb+c" is
    // form-decoded to "a+b c".
    const Case cases[] = {
        {"velumi://callback?code=c0de&state=s1", "c0de", false},
        {"velumi://callback?state=s1&code=a%2Bb+c", "a+b c", false},
        {"velumi://callback?code=c0de&state=s1&error=access_denied",
         "Error during authentication: access_denied", true},
        // The state first: an error from anyone but the waiting sign-in's service says nothing.
        {"velumi://callback?error=server+error&state=other", "Invalid state parameter", true},
        {"velumi://callback?error=account_locked", "Invalid state parameter", true},
        {"velumi://callback?error=server+error&state=s1", "Error during authentication: server error", true},
        // The service's text as one line of at most 200 characters.
        {"velumi://callback?state=s1&error=a%0Ab%1Bc", "Error during authentication: a b c", true},
        {"velumi://callback?code=c0de&state=s2", "Invalid state parameter", true},
        {"velumi://callback?code=c0de", "Invalid state parameter", true},
        {"velumi://callback?code=c0de&state=S1", "Invalid state parameter", true},
        {"velumi://callback?code=c0de&state=s", "Invalid state parameter", true},
        {"velumi://callback?code=c0de&state=s1x", "Invalid state parameter", true},
        {"velumi://callback?code=c0de&state=", "Invalid state parameter", true},
        {"velumi://callback?state=s1", "No code parameter in response", true},
        {"velumi://callback", "Invalid state parameter", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        const QUrl callback(QString::fromLatin1(c.callback));
        // Rows that succeed are finished here; the rest must throw, and a return without an
        // exception is reported by ADD_FAILURE.
        if (!c.fails) {
            EXPECT_EQ(checkSignInCallback(callback, QStringLiteral("s1")), QString::fromLatin1(c.outcome));
            continue;
        }
        try {
            checkSignInCallback(callback, QStringLiteral("s1"));
            ADD_FAILURE() << "no error";
        } catch (const PlainException& error) {
            // message() is the bare text, while what() carries the same text after "Exception: ".
            // Both are pinned, so a change to the prefix shows up here.
            EXPECT_EQ(error.message(), QString::fromLatin1(c.outcome));
            EXPECT_EQ(std::string(error.what()), "Exception: " + std::string(c.outcome));
        }
    }
}

TEST(WebSignInStepsTest, SecretsCompareByAllTheirBytes) {
    // The explicit length 3 matters: built from the literal alone, a QByteArray would end at the
    // first zero byte, and "a\0b" and "a\0c" would both be just "a". These rows catch a comparison
    // that stops at a zero byte.
    const struct {
        QByteArray a, b;
        bool equal;
    } cases[] = {
        {"state12chars", "state12chars", true},
        {"", "", true},
        {"state12chars", "state12charS", false},
        {"state12chars", "state12char", false},
        {"state12char", "state12chars", false},
        {"", "s", false},
        {QByteArray("a\0b", 3), QByteArray("a\0c", 3), false},
        {QByteArray("a\0b", 3), "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(equalInConstantTime(c.a, c.b), c.equal);
    }
}

TEST(WebSignInStepsTest, CertificateTextKeepsEverythingButTheMarkers) {
    // Only the two marker texts go. The line break after the first marker and those before and
    // after the last one stay, which is why the result begins with one "\n" and ends with two.
    EXPECT_EQ(withoutCertificateMarkers(
                  QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIB\nAAAA\n-----END CERTIFICATE-----\n")),
              QStringLiteral("\nMIIB\nAAAA\n\n"));
}

// Counts of each character of `alphabet` in `draws` random characters.
QHash<QChar, int> drawCounts(const QString& alphabet, qsizetype draws) {
    // Only characters that were drawn get an entry, so size() of the result is the number of
    // different characters seen.
    QHash<QChar, int> counts;
    const QString text = secureRandomString(draws, alphabet);
    // An EXPECT rather than an ASSERT, because the ASSERT macros return without a value and so
    // can't be used in a function that returns one.
    EXPECT_EQ(text.size(), draws);
    for (const QChar c : text) {
        counts[c]++;
    }
    return counts;
}

TEST(SecureRandomTest, RandomStringsAreUniformOverTheAlphabet) {
    EXPECT_EQ(Api::_getRandomString(12).size(), 12);
    EXPECT_NE(Api::_getRandomString(64), Api::_getRandomString(64));

    // 62 characters: 1000 draws each expected (standard deviation about 31).
    auto counts = drawCounts(Api::randomAlphabet, 62 * 1000);
    // All 62 characters turned up. Together with the contains() check in the loop this means the
    // drawn set is exactly the alphabet.
    EXPECT_EQ(counts.size(), 62);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        EXPECT_TRUE(Api::randomAlphabet.contains(it.key()));
        // The limits lie 200 from the expected 1000, more than six standard deviations, so a sound
        // generator practically never fails here by chance.
        EXPECT_GT(it.value(), 800) << QString(it.key()).toStdString();
        EXPECT_LT(it.value(), 1200) << QString(it.key()).toStdString();
    }

    // 200 characters: a plain "byte % 200" would draw the first 56 twice as often as the others.
    QString wide;
    // Builds 200 different characters, U+0100 to U+01C7, so that a character's index is its code
    // minus 0x100. The split into two groups below relies on this.
    for (int i = 0; i < 200; ++i) {
        wide += QChar(0x100 + i);
    }
    counts = drawCounts(wide, 200 * 1000);
    int lowHalf = 0;
    int highHalf = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        (it.key().unicode() - 0x100 < 56 ? lowHalf : highHalf) += it.value();
    }
    // Compares the mean count per character of the two groups, 56 and 144 characters wide. Over
    // 200000 draws both should be near 1000. With "byte % 200" they would be about 1562 and 781,
    // far outside the tolerance of 60.
    EXPECT_NEAR(static_cast<double>(lowHalf) / 56, static_cast<double>(highHalf) / 144, 60.0);
}

// The IV followed by AES-CBC of `plain` (a multiple of 16 bytes, no padding added) under `key`.
QByteArray encrypt(const QByteArray& key, const QByteArray& plain) {
    // A new IV on each call, sent in front of the cipher text, where the decryption expects it.
    // Two calls with the same key and text therefore give different bytes.
    const QByteArray iv = secureRandomBytes(16);
    // The key length selects the cipher. Anything other than 16 or 24 bytes is treated as AES-256,
    // which reads 32 bytes from the key, so callers must pass 16, 24 or 32.
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                                                  : EVP_aes_256_cbc();
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    EXPECT_EQ(EVP_EncryptInit_ex(context.get(), cipher, nullptr,
                                 reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())),
              1);
    // With OpenSSL's own padding switched off, the caller's last bytes are encrypted as given,
    // which lets the tests build wrong padding. It also means whole blocks come out of
    // EVP_EncryptUpdate completely and no final call is needed.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int length = 0;
    EXPECT_EQ(EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                                reinterpret_cast<const unsigned char*>(plain.constData()),
                                static_cast<int>(plain.size())),
              1);
    out.truncate(length);
    return iv + out;
}

// Each plain text fills 32 bytes: 28 + 4, 16 + 16 and 28 + 3 + 1. The middle row is the edge case:
// a text that already ends on a block boundary carries a whole extra block of padding, and all of
// it must go.
TEST(AesCbcDecryptTest, RemovesPkcs7Padding) {
    struct Case {
        const char* name;
        QByteArray plain;
        QByteArray expected;
    };
    const QByteArray token = "eyJhbGciOi.eyJleHAiOjF9.c2ln"; // 28 bytes
    const Case cases[] = {
        {"PKCS#7 padding", token + QByteArray(4, 4), token},
        {"a full block of padding", token.left(16) + QByteArray(16, 16), token.left(16)},
        {"one byte", token + "abc" + char(1), token + "abc"},
    };
    for (const int keyLength : {16, 24, 32}) {
        const QByteArray key = secureRandomBytes(keyLength);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", key of " + std::to_string(keyLength) + " bytes");
            EXPECT_EQ(Api::_aesCbcDecrypt(key, encrypt(key, c.plain)), c.expected);
            // decryptToken must return the same text as the plain decryption, also for the 16-byte
            // row, which is cut off after the first dot and so is not a complete three-part token.
            EXPECT_EQ(decryptToken(key, encrypt(key, c.plain)), QString::fromLatin1(c.expected));
        }
    }
}

TEST(AesCbcDecryptTest, Failures) {
    const QByteArray key = secureRandomBytes(32);
    // Ends in the byte 1, which is valid padding, so under its own key this decrypts. The rows
    // that use it therefore fail because of their length or key, not their padding.
    const QByteArray good = encrypt(key, QByteArray(32, 1));
    struct Case {
        const char* name;
        QByteArray key;
        QByteArray data;
    };
    // "good" is 48 bytes: 16 of IV and 32 of cipher text. Cut to 40 it leaves 24, which is not a
    // whole number of blocks; cut to 16 it leaves none. A final byte of 32 would fit in the 32
    // bytes of plain text, yet is refused because a count can't exceed one block of 16.
    const Case cases[] = {
        {"padding count larger than the plain text", key, encrypt(key, QByteArray(15, 'x') + char(17))},
        {"padding bytes that do not hold their count", key,
         encrypt(key, QByteArray(16, 'x') + QByteArray(15, 'x') + char(16))},
        {"padding count of zero", key, encrypt(key, QByteArray(31, 'x') + char(0))},
        {"padding count beyond a block", key, encrypt(key, QByteArray(31, 'x') + char(32))},
        {"cipher text not a multiple of 16 bytes", key, good.left(40)},
        {"only an initialisation vector", key, good.left(16)},
        {"less than an initialisation vector", key, good.left(5)},
        {"nothing", key, QByteArray()},
        {"key of 20 bytes", key.left(20), good},
        {"empty key", QByteArray(), good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Api::_aesCbcDecrypt(c.key, c.data), CryptoError);
    }
}

TEST(AesCbcDecryptTest, AWrongKeyNeverGivesAToken) {
    // Garbage from a wrong key ends in valid padding about once in 256 keys; the token check catches
    // those too. Many keys, so that such cases come up.
    const QByteArray token = "eyJhbGciOiJSUzI1NiJ9.eyJleHAiOjF9.c2lnbmF0dXJl";
    for (const int keyLength : {16, 24, 32}) {
        const QByteArray key = secureRandomBytes(keyLength);
        // The token has 46 bytes, and 46 % 16 is 14, so two bytes of value 2 are added to reach
        // 48.
        const QByteArray data =
            encrypt(key, token + QByteArray(16 - token.size() % 16, char(16 - token.size() % 16)));
        // Must hold before the loop means anything: if the data were broken, the right key would
        // fail too and every wrong key would seem to be refused properly.
        ASSERT_EQ(decryptToken(key, data), QString::fromLatin1(token));
        // At one in 256, 2000 keys give about eight with valid padding for each key length, enough
        // for the token check to be exercised in practice.
        for (int i = 0; i < 2000; ++i) {
            const QByteArray wrongKey = secureRandomBytes(keyLength);
            EXPECT_THROW(decryptToken(wrongKey, data), CryptoError) << "key of " << keyLength << " bytes";
        }
    }
}

} // namespace
