#pragma once

#include "platform/handles/OpenSslPtr.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string_view>

// Reads an unencrypted private key PEM ("PRIVATE KEY", "RSA PRIVATE KEY", ...) through OpenSSL's
// secure buffers: the Base64 text and the DER are cleansed when they are freed. (PEM_read_bio_PrivateKey
// leaves them in freed blocks; even PEM_read_bio_ex with PEM_FLAG_SECURE frees its decoding context,
// which holds the last Base64 characters read, without cleansing it.) Only the PEM frame is read here;
// OpenSSL decodes the Base64 (EVP_DecodeBlock, which keeps no state) and the DER. Null when the text
// holds no such key (an encrypted key, or a block with headers, included).
inline EvpPkeyPtr readPlainPrivateKey(const char* pem, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    const std::string_view text(pem, size);
    constexpr std::string_view begin = "-----BEGIN ";
    constexpr std::string_view dashes = "-----";
    std::size_t start = text.find(begin);
    while (start != std::string_view::npos && start != 0 && text[start - 1] != '\n') {
        start = text.find(begin, start + 1);
    }
    if (start == std::string_view::npos) {
        return nullptr;
    }
    const std::size_t nameStart = start + begin.size();
    const std::size_t nameEnd = text.find(dashes, nameStart);
    const std::size_t lineEnd = text.find('\n', nameStart);
    if (nameEnd == std::string_view::npos || lineEnd == std::string_view::npos || nameEnd > lineEnd) {
        return nullptr;
    }
    const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
    std::size_t bodyEnd = lineEnd;
    for (;;) {
        bodyEnd = text.find("\n-----END ", bodyEnd);
        if (bodyEnd == std::string_view::npos) {
            return nullptr;
        }
        if (text.substr(bodyEnd + 10, name.size() + dashes.size()) ==
            std::string(name) + std::string(dashes)) {
            break;
        }
        ++bodyEnd;
    }
    const std::string_view body = text.substr(lineEnd + 1, bodyEnd - lineEnd - 1);
    if (body.find(':') != std::string_view::npos) {
        return nullptr; // headers: an encrypted key of the old form
    }

    auto* base64 = static_cast<unsigned char*>(OPENSSL_secure_malloc(body.size() + 1));
    auto* der = static_cast<unsigned char*>(OPENSSL_secure_malloc(body.size() / 4 * 3 + 3));
    if (!base64 || !der) {
        OPENSSL_secure_free(base64);
        OPENSSL_secure_free(der);
        return nullptr;
    }
    std::size_t length = 0;
    for (const char c : body) {
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') {
            base64[length++] = static_cast<unsigned char>(c);
        }
    }
    EvpPkeyPtr key;
    const int decoded = length % 4 == 0 ? EVP_DecodeBlock(der, base64, static_cast<int>(length)) : -1;
    if (decoded > 0) {
        // EVP_DecodeBlock counts the padding's zero bytes; the DER's own length ends the key anyway.
        const long padding =
            (length > 0 && base64[length - 1] == '=') + (length > 1 && base64[length - 2] == '=');
        const unsigned char* cursor = der;
        key.reset(d2i_AutoPrivateKey(nullptr, &cursor, decoded - padding));
    }
    OPENSSL_secure_clear_free(base64, body.size() + 1);
    OPENSSL_secure_clear_free(der, body.size() / 4 * 3 + 3);
    return key;
}
