#pragma once

// A certificate authority of the service: its key and self-signed certificate, kept in two files.

#include "dev_service/Pki.h"
#include "platform/handles/OpenSslPtr.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace devservice {

class CertificateAuthority {
public:
    enum class KeyType { rsa, ec };

    // Loads "<name>.pem" and "<name>-key.pem" from `directory`, or creates them when either is missing.
    // With `nameConstraints` (see CertificateRequest), an authority on file that carries no name
    // constraints is replaced by a new one that does.
    static CertificateAuthority loadOrCreate(const std::filesystem::path& directory, const std::string& name,
                                             const std::string& commonName, KeyType keyType = KeyType::rsa,
                                             const std::string& nameConstraints = {});

    X509* certificate() const { return m_certificate.get(); }
    std::string certificatePem() const;
    std::filesystem::path certificateFile() const { return m_certificateFile; }

    // Issues a certificate for `subjectKey`; fills in serial and dates when the request leaves them empty.
    X509Ptr issue(CertificateRequest request, EVP_PKEY* subjectKey) const;
    // True for a certificate that this authority signed and that is valid now.
    bool hasIssued(X509* candidate) const;
    // A certificate revocation list (PEM) of this authority that lists `serialsHex` (upper-case
    // hexadecimal serials), valid from now for `lifetime`.
    std::string revocationListPem(const std::vector<std::string>& serialsHex,
                                  std::chrono::hours lifetime = std::chrono::hours(24 * 30)) const;

private:
    CertificateAuthority(X509Ptr certificate, EvpPkeyPtr key, std::filesystem::path certificateFile);

    X509Ptr m_certificate;
    EvpPkeyPtr m_key;
    std::filesystem::path m_certificateFile;
    std::unique_ptr<std::mutex> m_mutex = std::make_unique<std::mutex>();
};

} // namespace devservice
