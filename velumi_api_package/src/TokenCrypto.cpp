/*
 * Draws random bytes and texts, compares byte strings, and decrypts tokens in two stages with
 * OpenSSL. The caller carries data between the stages: rsaPkcs1Decrypt recovers an AES key, which
 * decryptToken then takes along with the encrypted token, passing both to aesCbcDecrypt before it
 * checks the characters of the result. Failures of OpenSSL calls become CryptoErrors. The
 * functions share no state of their own, but OpenSSL's error queue belongs to the thread, so both
 * decryption paths empty it before their OpenSSL work.
 */
#include "velumi_api_package/src/TokenCrypto.h"

#include "platform/handles/OpenSslPtr.h"
#include "platform/handles/PlainPrivateKey.h"
#include "velumi_api_package/CryptoError.h"

#include <algorithm>
#include <limits>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace {

QString openSslReason() {
    // The code has to be read before the queue is cleared. Each call uses the queue up, so a
    // second call for the same failure would find no detail.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    const char* reason = code == 0 ? nullptr : ERR_reason_error_string(code);
    return reason ? QString::fromUtf8(reason) : QStringLiteral("no further detail");
}

EvpPkeyPtr readRsaPrivateKey(const QString& pem) {
    QByteArray text = pem.toLatin1();
    EvpPkeyPtr key = readPlainPrivateKey(text.constData(), static_cast<std::size_t>(text.size()));
    // The copy of the PEM is overwritten before the checks below, so the paths that throw leave
    // none behind either.
    OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()));
    if (!key) {
        throw CryptoError(QStringLiteral("The device's private key could not be read: ") + openSslReason());
    }
    if (!EVP_PKEY_is_a(key.get(), "RSA")) {
        throw CryptoError(QStringLiteral("The device's private key is not an RSA key"));
    }
    return key;
}

const EVP_CIPHER* aesCbcFor(qsizetype keyLength) {
    switch (keyLength) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        throw CryptoError(
            QStringLiteral("The AES key is %1 bytes long; 16, 24 or 32 bytes are expected").arg(keyLength));
    }
}

} // namespace

QByteArray secureRandomBytes(qsizetype count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // RAND_bytes takes its count as an int, so the range test must come first: it keeps the
    // narrowing cast from being evaluated for a larger count.
    if (count > std::numeric_limits<int>::max() ||
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw CryptoError(QStringLiteral("The secure random source failed: ") + openSslReason());
    }
    return bytes;
}

QString secureRandomString(qsizetype length, const QString& alphabet) {
    const qsizetype size = alphabet.size();
    // Both bounds matter below: size 0 would divide by zero, and above 256 the limit would come
    // out as 0, so that no byte is accepted and the loop never ends.
    if (size < 1 || size > 256) {
        throw CryptoError(QStringLiteral("A random text needs an alphabet of 1 to 256 characters"));
    }
    // The largest multiple of the alphabet's size that a byte can reach: below it every character is
    // equally likely.
    const int limit = 256 - 256 % static_cast<int>(size);
    QString text;
    text.reserve(length);
    while (text.size() < length) {
        // The 8 spare bytes make up for discarded ones, so a second round is seldom needed; the
        // length test below ignores any left over.
        const QByteArray bytes = secureRandomBytes(length - text.size() + 8);
        for (const char byte : bytes) {
            const int value = static_cast<unsigned char>(byte);
            if (value < limit && text.size() < length) {
                text += alphabet.at(value % size);
            }
        }
    }
    return text;
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    // The sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both.
    // Two empty arrays count as equal.
    return a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QByteArray rsaPkcs1Decrypt(const QString& privateKeyPem, const QByteArray& cipherText) {
    ERR_clear_error();
    const EvpPkeyPtr key = readRsaPrivateKey(privateKeyPem);
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) {
        throw CryptoError(QStringLiteral("RSA decryption could not be set up: ") + openSslReason());
    }
    const auto* in = reinterpret_cast<const unsigned char*>(cipherText.constData());
    const auto inLength = static_cast<size_t>(cipherText.size());
    size_t length = 0;
    // Without an output buffer this call only reports the largest possible size, 256 bytes for a
    // 2048-bit key. The second call sets the real length, say 32, and the array is cut to it.
    if (EVP_PKEY_decrypt(context.get(), nullptr, &length, in, inLength) != 1) {
        throw CryptoError(QStringLiteral("The encrypted AES key could not be decrypted: ") + openSslReason());
    }
    QByteArray plain(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, in,
                         inLength) != 1) {
        throw CryptoError(QStringLiteral("The encrypted AES key could not be decrypted: ") + openSslReason());
    }
    plain.truncate(static_cast<qsizetype>(length));
    return plain;
}

QByteArray aesCbcDecrypt(const QByteArray& key, const QByteArray& data) {
    constexpr qsizetype block = 16;
    const EVP_CIPHER* cipher = aesCbcFor(key.size());
    // Negative for data shorter than the initialisation vector, which the next test also catches.
    // 48 bytes of data leave 32 of cipher text.
    const qsizetype cipherLength = data.size() - block;
    if (cipherLength <= 0 || cipherLength % block != 0) {
        throw CryptoError(QStringLiteral("The encrypted token is not an initialisation vector followed by a "
                                         "non-empty multiple of 16 bytes"));
    }
    if (cipherLength > std::numeric_limits<int>::max() - block) {
        throw CryptoError(QStringLiteral("The encrypted token is too long"));
    }
    ERR_clear_error();
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    const auto* iv = reinterpret_cast<const unsigned char*>(data.constData());
    // OpenSSL's own PKCS#7 padding: every padding byte is checked, not only the last one.
    if (!context || EVP_DecryptInit_ex(context.get(), cipher, nullptr,
                                       reinterpret_cast<const unsigned char*>(key.constData()), iv) != 1) {
        throw CryptoError(QStringLiteral("AES decryption could not be set up: ") + openSslReason());
    }
    // EVP_DecryptUpdate may need room for one block beyond its input.
    QByteArray plain(cipherLength + block, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int written = 0;
    int finalWritten = 0;
    // The update holds back the last block until the final call has checked its padding. For 32
    // bytes of cipher text it writes 16, and the final call adds 0 to 15.
    if (EVP_DecryptUpdate(context.get(), out, &written, iv + block, static_cast<int>(cipherLength)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1) {
        plain.fill('\0');
        ERR_clear_error();
        throw CryptoError(QStringLiteral("The encrypted token could not be decrypted: its padding is wrong "
                                         "(a wrong key or damaged data)"));
    }
    plain.truncate(written + finalWritten);
    return plain;
}

QString decryptToken(const QByteArray& key, const QByteArray& data) {
    QByteArray plain = aesCbcDecrypt(key, data);
    // A token is a JWT: Base64url parts joined by dots. Anything else came from a wrong key whose
    // garbage happened to end in valid padding.
    const bool tokenText = !plain.isEmpty() && std::all_of(plain.cbegin(), plain.cend(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.' || c == '=';
    });
    if (!tokenText) {
        plain.fill('\0');
        throw CryptoError(QStringLiteral("The decrypted token is no token (a wrong key or damaged data)"));
    }
    return QString::fromLatin1(plain);
}
