/*
 * Converts between raw bytes and their text forms and supplies random values, hashes and time
 * stamps. Byte strings travel in std::string and pass through QByteArray with explicit lengths, so
 * zero bytes inside them survive. Decoding reports bad input as an absent value, while a failure
 * of OpenSSL throws.
 */
#include "dev_service/Encoding.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace devservice {

namespace {

QByteArray toByteArray(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toString(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> decode(std::string_view text, QByteArray::Base64Options options) {
    const auto result =
        QByteArray::fromBase64Encoding(toByteArray(text), options | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return toString(*result);
}

} // namespace

std::string base64Encode(std::string_view bytes) {
    return toString(toByteArray(bytes).toBase64());
}

// The bytes FB FF give "-_8" here, where base64Encode() gives "+/8=".
std::string base64UrlEncode(std::string_view bytes) {
    return toString(
        toByteArray(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<std::string> base64Decode(std::string_view text) {
    return decode(text, QByteArray::Base64Encoding);
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
    return decode(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Expects UTF-8, since the text passes through QString: "a b/é" becomes "a%20b%2F%C3%A9".
std::string percentEncode(std::string_view text) {
    return toString(QUrl::toPercentEncoding(QString::fromUtf8(toByteArray(text))));
}

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    // RAND_bytes() reports success only with 1. Anything else throws, so the zero-filled buffer is
    // never returned as if it were random.
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("the random source failed");
    }
    return bytes;
}

// The default 32 bytes are 256 bits, which at 6 bits a character make 43 characters.
std::string randomToken(std::size_t bytes) {
    return base64UrlEncode(randomBytes(bytes));
}

std::string sha256(std::string_view bytes) {
    // Room for the largest digest OpenSSL has, cut afterwards to the 32 raw bytes of SHA-256.
    std::string digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()), &length,
                   EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    digest.resize(length);
    return digest;
}

std::string isoTime(std::chrono::system_clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

std::int64_t unixSeconds(std::chrono::system_clock::time_point time) {
    // Drops the fraction: 1.999 seconds after the epoch gives 1.
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

bool isValidUtf8(std::string_view text) {
    // Invalid bytes decode to the replacement character, so FF comes back as EF BF BD and the
    // comparison fails.
    return QString::fromUtf8(toByteArray(text)).toUtf8() == toByteArray(text);
}

} // namespace devservice
