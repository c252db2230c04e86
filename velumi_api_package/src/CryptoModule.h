#pragma once

#include "velumi_api_package/src/Pkcs12Reader.h"

#include <QByteArray>
#include <QString>

// The interface between the application and its OpenSSL module (velumi-crypto.so): the cryptography of
// the sign-in and of the profile bundles (TokenCrypto.h, Pkcs12Reader.h), with libcrypto. The
// application loads the module the first time it needs it (OpenSslModule), so that a start that ends
// at the login screen does not load libcrypto. (Qt Network loads OpenSSL for its TLS on the first HTTPS
// request, in its own plugin.)
//
// Both sides are built from this tree with the same compiler, so C++ types and exceptions
// (CryptoError) cross the boundary. The module has no state of the application's.
namespace crypto_module {

struct Functions {
    QString (*secureRandomString)(qsizetype length, const QString& alphabet);
    QByteArray (*rsaPkcs1Decrypt)(const QString& privateKeyPem, const QByteArray& cipherText);
    QByteArray (*aesCbcDecrypt)(const QByteArray& key, const QByteArray& data);
    QString (*decryptToken)(const QByteArray& key, const QByteArray& data);
    Pkcs12Contents (*readPkcs12)(const QByteArray& bundle, const QString& password);
    Pkcs12Contents (*readPkcs12Certificates)(const QByteArray& bundle, const QString& password);
    bool (*equalInConstantTime)(const QByteArray& a, const QByteArray& b);
};

// The module's one exported function, by this name: gives the module's functions.
using EntryPoint = const Functions* (*)();
inline constexpr const char* entryPointName = "velumi_crypto_module_functions";

} // namespace crypto_module
