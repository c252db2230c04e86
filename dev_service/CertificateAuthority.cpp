/*
 * Keeps a certificate authority as two PEM files, a certificate and its private key, and signs
 * with them. loadOrCreate() returns the stored pair or makes a self-signed one; the resulting
 * object then issues certificates, recognises its own and produces signed revocation lists.
 * Signing and the issuer check take a shared mutex, so these calls run one at a time. Failures are
 * reported by exceptions.
 */
#include "dev_service/CertificateAuthority.h"

#include "dev_service/StateFiles.h"

#include <ctime>
#include <openssl/pem.h>
#include <stdexcept>

namespace devservice {

namespace {

// 3650 days, ten years without counting leap days.
constexpr auto authorityLifetime = std::chrono::hours(24 * 3650);

// Passing null makes OpenSSL allocate the time, which the returned pointer then owns. Fractions of
// a second are lost in the conversion to time_t.
Asn1TimePtr asn1Time(std::chrono::system_clock::time_point when) {
    Asn1TimePtr time(ASN1_TIME_set(nullptr, std::chrono::system_clock::to_time_t(when)));
    if (!time) {
        throwOpenSslError("cannot make a time for the revocation list");
    }
    return time;
}

} // namespace

CertificateAuthority::CertificateAuthority(X509Ptr certificate, EvpPkeyPtr key,
                                           std::filesystem::path certificateFile)
    : m_certificate(std::move(certificate))
    , m_key(std::move(key))
    , m_certificateFile(std::move(certificateFile)) {}

// The common name, key type and constraints shape a new authority only. A stored one is returned
// without comparing its name or key type with the arguments.
CertificateAuthority CertificateAuthority::loadOrCreate(const std::filesystem::path& directory,
                                                        const std::string& name,
                                                        const std::string& commonName, KeyType keyType,
                                                        const std::string& nameConstraints) {
    const auto certificateFile = directory / (name + ".pem");
    const auto keyFile = directory / (name + "-key.pem");
    // Held until the function returns, so that two callers using the same directory cannot both
    // find nothing and create different authorities.
    DirectoryLock lock(directory);
    const auto certificatePem = readStateFile(certificateFile);
    const auto keyPem = readStateFile(keyFile);
    // Both files are needed. If either is absent, a new pair is made and written over whatever is
    // there.
    if (certificatePem && keyPem) {
        auto certificate = certificateFromPem(*certificatePem);
        auto key = privateKeyFromPem(*keyPem);
        // A pair that does not match is an error and is not replaced, because a new authority
        // would no longer vouch for certificates issued under the old one.
        if (X509_check_private_key(certificate.get(), key.get()) != 1) {
            throw std::runtime_error(keyFile.string() + " does not belong to " + certificateFile.string());
        }
        // The call gives the position of the extension, where 0 is a valid place and a negative
        // number means absent. Only its presence counts: a stored authority with other constraints
        // than those asked for is kept.
        const bool constrained = X509_get_ext_by_NID(certificate.get(), NID_name_constraints, -1) >= 0;
        if (nameConstraints.empty() || constrained) {
            return CertificateAuthority(std::move(certificate), std::move(key), certificateFile);
        }
        // Made before the authority had to be constrained: replaced below.
    }

    auto key = keyType == KeyType::rsa ? generateRsaKey() : generateEcKey();
    // The validity starts an hour in the past, so that a peer whose clock runs slightly behind
    // does not reject the fresh certificate as not yet valid.
    const auto now = std::chrono::system_clock::now();
    CertificateRequest request{.commonName = commonName,
                               .kind = CertificateRequest::Kind::authority,
                               .dnsNames = {},
                               .ipAddresses = {},
                               .notBefore = now - std::chrono::hours(1),
                               .notAfter = now + authorityLifetime,
                               .serialHex = newSerialHex(),
                               .nameConstraints = nameConstraints};
    // Self-signed: there is no issuer certificate, and the same key is both the subject's and the
    // signer's.
    auto certificate = issueCertificate(request, key.get(), nullptr, key.get());
    // The key first: a certificate file without its key would be taken for a complete authority.
    writeStateFile(keyFile, privateKeyToPem(key.get()), true);
    writeStateFile(certificateFile, certificateToPem(certificate.get()));
    return CertificateAuthority(std::move(certificate), std::move(key), certificateFile);
}

std::string CertificateAuthority::certificatePem() const {
    return certificateToPem(m_certificate.get());
}

// Works on its own copy of the request and fills in what was left open. A default-constructed time
// point counts as not set.
X509Ptr CertificateAuthority::issue(CertificateRequest request, EVP_PKEY* subjectKey) const {
    if (request.serialHex.empty()) {
        request.serialHex = newSerialHex();
    }
    const auto now = std::chrono::system_clock::now();
    if (request.notBefore == std::chrono::system_clock::time_point{}) {
        request.notBefore = now;
    }
    if (request.notAfter == std::chrono::system_clock::time_point{}) {
        // Counted from now and not from notBefore: a request that starts in 30 days and leaves the
        // end open is valid for 335 days.
        request.notAfter = now + std::chrono::hours(24 * 365);
    }
    // The mutex is held through a pointer, which lets the object be moved out of loadOrCreate()
    // and lets const methods lock it.
    const std::lock_guard lock(*m_mutex);
    return issueCertificate(request, subjectKey, m_certificate.get(), m_key.get());
}

bool CertificateAuthority::hasIssued(X509* candidate) const {
    const std::lock_guard lock(*m_mutex);
    return isIssuedBy(candidate, m_certificate.get());
}

// An empty list of serials is valid and gives a signed list that revokes nothing.
std::string CertificateAuthority::revocationListPem(const std::vector<std::string>& serialsHex,
                                                    std::chrono::hours lifetime) const {
    const auto now = std::chrono::system_clock::now();
    X509CrlPtr crl(X509_CRL_new());
    // Dated five minutes back for verifiers whose clocks are behind. The same time serves as the
    // revocation date of every entry, so it is not the moment at which a certificate was revoked.
    const Asn1TimePtr lastUpdate = asn1Time(now - std::chrono::minutes(5));
    const Asn1TimePtr nextUpdate = asn1Time(now + lifetime);
    // The version field counts from zero, so 1 stands for version 2 of the format.
    if (!crl || !X509_CRL_set_version(crl.get(), 1) ||
        !X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(m_certificate.get())) ||
        !X509_CRL_set1_lastUpdate(crl.get(), lastUpdate.get()) ||
        !X509_CRL_set1_nextUpdate(crl.get(), nextUpdate.get())) {
        throwOpenSslError("cannot create the revocation list");
    }
    for (const auto& serialHex : serialsHex) {
        // Must start as null: BN_hex2bn then allocates the number, which is handed to an owning
        // pointer right after the check.
        BIGNUM* rawSerial = nullptr;
        if (!BN_hex2bn(&rawSerial, serialHex.c_str())) {
            throwOpenSslError("invalid serial \"" + serialHex + "\" for the revocation list");
        }
        const BignumPtr number(rawSerial);
        const Asn1IntegerPtr serial(BN_to_ASN1_INTEGER(number.get(), nullptr));
        X509RevokedPtr entry(X509_REVOKED_new());
        if (!serial || !entry || !X509_REVOKED_set_serialNumber(entry.get(), serial.get()) ||
            !X509_REVOKED_set_revocationDate(entry.get(), lastUpdate.get()) ||
            !X509_CRL_add0_revoked(crl.get(), entry.get())) {
            throwOpenSslError("cannot add a serial to the revocation list");
        }
        entry.release(); // owned by the list now
    }
    // Sorting by serial comes before signing, since the order of the entries is part of the signed
    // content.
    X509_CRL_sort(crl.get());
    {
        const std::lock_guard lock(*m_mutex);
        if (!X509_CRL_sign(crl.get(), m_key.get(), EVP_sha256())) {
            throwOpenSslError("cannot sign the revocation list");
        }
    }
    const BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !PEM_write_bio_X509_CRL(bio.get(), crl.get())) {
        throwOpenSslError("cannot write the revocation list as PEM");
    }
    // The pointer refers to memory of the BIO and the text has no terminating zero, so it is
    // copied by length before the BIO is freed.
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

} // namespace devservice
