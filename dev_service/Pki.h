#pragma once

// Keys, certificates, PKCS#12 bundles and the ciphers of the certificate grant, on OpenSSL 3.

#include "platform/handles/OpenSslPtr.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace devservice {

struct CertificateRequest {
    enum class Kind { authority, tlsServer, tlsClient };

    std::string commonName{};
    Kind kind = Kind::tlsClient;
    std::vector<std::string> dnsNames{};    // subject alternative names
    std::vector<std::string> ipAddresses{}; // subject alternative names
    std::chrono::system_clock::time_point notBefore{};
    std::chrono::system_clock::time_point notAfter{};
    std::string serialHex{}; // upper-case hexadecimal, no leading zero
    // Authorities only: the names the authority may vouch for, in OpenSSL's text form of the X.509
    // name constraints extension (empty: no constraints).
    std::string nameConstraints{};
};

// Name constraints that limit an authority to this computer: the name localhost and the loopback
// addresses 127.0.0.1 and ::1. A copy of such a CA that leaks out of the build folder can vouch for
// no other site.
inline constexpr const char* loopbackNameConstraints =
    "critical,permitted;DNS:localhost,permitted;IP:127.0.0.1/255.255.255.255,"
    "permitted;IP:::1/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF";

// Throws std::runtime_error with `what` and OpenSSL's first queued error.
[[noreturn]] void throwOpenSslError(const std::string& what);

EvpPkeyPtr generateRsaKey(int bits = 2048);
// An EC key on P-256: made in a millisecond, where an RSA key takes a good part of a second.
EvpPkeyPtr generateEcKey();

// A fresh positive 64-bit serial in upper-case hexadecimal, 16 digits.
std::string newSerialHex();
std::string serialHexOf(const X509* certificate);

// Signs with `issuerKey`; a null `issuer` makes the certificate self-signed.
X509Ptr issueCertificate(const CertificateRequest& request, EVP_PKEY* subjectKey, X509* issuer,
                         EVP_PKEY* issuerKey);
// True when `certificate` carries a valid signature of `authority` and is valid now.
bool isIssuedBy(X509* certificate, X509* authority);
std::chrono::system_clock::time_point notAfterOf(const X509* certificate);

std::string certificateToPem(X509* certificate);
std::string certificateToDer(X509* certificate);
// Unencrypted PKCS#8 ("PRIVATE KEY").
std::string privateKeyToPem(EVP_PKEY* key);
X509Ptr certificateFromPem(std::string_view pem);
X509Ptr certificateFromDer(std::string_view der);
EvpPkeyPtr privateKeyFromPem(std::string_view pem);

// PKCS#12 with current algorithms (AES-256-CBC, PBKDF2, SHA-256 MAC). `key` may be null for a
// bundle that holds only a certificate.
std::string makePkcs12(EVP_PKEY* key, X509* certificate, const std::string& password,
                       const std::string& friendlyName);
// PKCS#12 as older software wrote it (RC2-40 for the certificate, 3DES for the key, SHA-1 MAC). Made
// in a library context of its own with the legacy provider, so the process's providers stay as they are.
std::string makeLegacyPkcs12(EVP_PKEY* key, X509* certificate, const std::string& password,
                             const std::string& friendlyName);

// RSA with PKCS#1 v1.5 padding (block type 2) for the public key of `key`.
std::string rsaEncryptPkcs1(EVP_PKEY* key, std::string_view plain);
// AES-CBC with PKCS#7 padding; the key length (16, 24, 32) selects AES-128, -192 or -256.
std::string aesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain);

} // namespace devservice
