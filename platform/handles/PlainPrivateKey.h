#pragma once

#include "platform/handles/OpenSslPtr.h"

#include <cstddef>
#include <limits>
#include <openssl/pem.h>

// Reads an unencrypted private key PEM ("PRIVATE KEY", "RSA PRIVATE KEY", ...) through OpenSSL's
// secure buffers: the decoded Base64 lines and the DER are cleansed when they are freed, where
// PEM_read_bio_PrivateKey leaves them in freed blocks. Null when the text holds no such key (an
// encrypted key included).
inline EvpPkeyPtr readPlainPrivateKey(const char* pem, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    const BioPtr bio(BIO_new_mem_buf(pem, static_cast<int>(size)));
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* der = nullptr;
    long length = 0;
    if (!bio || PEM_read_bio_ex(bio.get(), &name, &header, &der, &length,
                                PEM_FLAG_SECURE | PEM_FLAG_EAY_COMPATIBLE) != 1) {
        return nullptr;
    }
    const unsigned char* cursor = der;
    EvpPkeyPtr key(d2i_AutoPrivateKey(nullptr, &cursor, length));
    OPENSSL_secure_clear_free(der, static_cast<size_t>(length));
    OPENSSL_secure_free(name);
    OPENSSL_secure_free(header);
    return key;
}
