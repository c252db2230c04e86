#include "dev_service/CertificateAuthority.h"

#include "dev_service/StateFiles.h"

#include <stdexcept>

namespace devservice {

namespace {

constexpr auto authorityLifetime = std::chrono::hours(24 * 3650);

} // namespace

CertificateAuthority::CertificateAuthority(X509Ptr certificate, EvpPkeyPtr key,
                                           std::filesystem::path certificateFile)
    : certificate_(std::move(certificate))
    , key_(std::move(key))
    , certificateFile_(std::move(certificateFile)) {}

CertificateAuthority CertificateAuthority::loadOrCreate(const std::filesystem::path& directory,
                                                        const std::string& name,
                                                        const std::string& commonName, KeyType keyType,
                                                        const std::string& nameConstraints) {
    const auto certificateFile = directory / (name + ".pem");
    const auto keyFile = directory / (name + "-key.pem");
    DirectoryLock lock(directory);
    const auto certificatePem = readStateFile(certificateFile);
    const auto keyPem = readStateFile(keyFile);
    if (certificatePem && keyPem) {
        auto certificate = certificateFromPem(*certificatePem);
        auto key = privateKeyFromPem(*keyPem);
        if (X509_check_private_key(certificate.get(), key.get()) != 1) {
            throw std::runtime_error(keyFile.string() + " does not belong to " + certificateFile.string());
        }
        const bool constrained = X509_get_ext_by_NID(certificate.get(), NID_name_constraints, -1) >= 0;
        if (nameConstraints.empty() || constrained) {
            return CertificateAuthority(std::move(certificate), std::move(key), certificateFile);
        }
        // Made before the authority had to be constrained: replaced below.
    }

    auto key = keyType == KeyType::rsa ? generateRsaKey() : generateEcKey();
    const auto now = std::chrono::system_clock::now();
    CertificateRequest request{.commonName = commonName,
                               .kind = CertificateRequest::Kind::authority,
                               .dnsNames = {},
                               .ipAddresses = {},
                               .notBefore = now - std::chrono::hours(1),
                               .notAfter = now + authorityLifetime,
                               .serialHex = newSerialHex(),
                               .nameConstraints = nameConstraints};
    auto certificate = issueCertificate(request, key.get(), nullptr, key.get());
    // The key first: a certificate file without its key would be taken for a complete authority.
    writeStateFile(keyFile, privateKeyToPem(key.get()), true);
    writeStateFile(certificateFile, certificateToPem(certificate.get()));
    return CertificateAuthority(std::move(certificate), std::move(key), certificateFile);
}

std::string CertificateAuthority::certificatePem() const {
    return certificateToPem(certificate_.get());
}

X509Ptr CertificateAuthority::issue(CertificateRequest request, EVP_PKEY* subjectKey) const {
    if (request.serialHex.empty()) {
        request.serialHex = newSerialHex();
    }
    const auto now = std::chrono::system_clock::now();
    if (request.notBefore == std::chrono::system_clock::time_point{}) {
        request.notBefore = now;
    }
    if (request.notAfter == std::chrono::system_clock::time_point{}) {
        request.notAfter = now + std::chrono::hours(24 * 365);
    }
    const std::lock_guard lock(*mutex_);
    return issueCertificate(request, subjectKey, certificate_.get(), key_.get());
}

bool CertificateAuthority::hasIssued(X509* candidate) const {
    const std::lock_guard lock(*mutex_);
    return isIssuedBy(candidate, certificate_.get());
}

} // namespace devservice
