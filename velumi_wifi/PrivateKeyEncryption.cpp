/*
 * Makes the random password for a key file and rewrites a plain private key as encrypted PEM under
 * it. Both work through OpenSSL, and their failures carry the text of its latest queued error.
 */
#include "velumi_wifi/PrivateKeyEncryption.h"

#include "platform/PlatformException.h"
#include "platform/handles/OpenSslPtr.h"
#include "platform/handles/PlainPrivateKey.h"

#include <array>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

namespace {

QString lastOpenSslError() {
    // Takes the newest entry and then empties the thread's queue, so that a later failure does not
    // report this one.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) {
        return QStringLiteral("unknown error");
    }
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return QString::fromLatin1(text.data());
}

} // namespace

namespace wifi {

QByteArray newKeyPassword() {
    std::array<unsigned char, 32> random{};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
        throw PlatformException(
            QStringLiteral("INSTALL_FAILED"),
            QStringLiteral("No random numbers for the key password: %1").arg(lastOpenSslError()));
    }
    QByteArray password =
        QByteArray::fromRawData(reinterpret_cast<const char*>(random.data()), random.size()).toHex();
    // Has to follow toHex(): fromRawData() only points at the array, while toHex() writes the
    // digits into a block of its own.
    OPENSSL_cleanse(random.data(), random.size());
    return password;
}

QByteArray encryptPrivateKey(const QByteArray& pem, const QByteArray& password) {
    const EvpPkeyPtr key = readPlainPrivateKey(pem.constData(), static_cast<std::size_t>(pem.size()));
    if (!key) {
        throw PlatformException(
            QStringLiteral("INVALID_ARGUMENTS"),
            QStringLiteral("The private key of the profile could not be read: %1").arg(lastOpenSslError()));
    }
    const BioPtr output(BIO_new(BIO_s_mem()));
    if (!output ||
        PEM_write_bio_PKCS8PrivateKey(output.get(), key.get(), EVP_aes_256_cbc(), password.constData(),
                                      static_cast<int>(password.size()), nullptr, nullptr) != 1) {
        throw PlatformException(
            QStringLiteral("INSTALL_FAILED"),
            QStringLiteral("The private key could not be encrypted: %1").arg(lastOpenSslError()));
    }
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes are copied before the BIO is freed
    // on return.
    const long size = BIO_get_mem_data(output.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

} // namespace wifi
