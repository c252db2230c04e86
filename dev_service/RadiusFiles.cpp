/*
 * Issues a new server key and certificate each time a RadiusFiles is constructed, and writes them
 * to the "radius" directory. The chain mode decides which CA signs and which CA certificates go
 * into m_bundle, in which order; caBundle later packs that list into a PKCS#12 bundle and leaves
 * it unchanged. The client CA's file is not written by the constructor, so publishRevocations has
 * to be called before a RADIUS server can read it. The client CA is held by reference and must
 * outlive the object.
 */
#include "dev_service/RadiusFiles.h"

#include "dev_service/Pki.h"
#include "dev_service/StateFiles.h"

#include <openssl/pem.h>
#include <optional>
#include <stdexcept>

namespace devservice {

namespace fs = std::filesystem;

namespace {

constexpr auto serverCertificateLifetime = std::chrono::hours(24 * 365);
constexpr auto intermediateLifetime = std::chrono::hours(24 * 3650);

struct Issuer {
    X509Ptr certificate;
    EvpPkeyPtr key;
};

// Makes a second owner, not a second certificate: the reference count goes up by one and the
// returned handle gives that one back. A change made through either handle would show in both.
X509Ptr copyOf(X509* certificate) {
    X509_up_ref(certificate);
    return X509Ptr(certificate);
}

// The intermediate CA below the RADIUS CA, reused while the RADIUS CA vouches for it.
Issuer loadOrCreateIntermediate(const fs::path& stateDir, const CertificateAuthority& radiusCa) {
    const auto certificateFile = stateDir / "radius-intermediate.pem";
    const auto keyFile = stateDir / "radius-intermediate-key.pem";
    const auto certificatePem = readStateFile(certificateFile);
    const auto keyPem = readStateFile(keyFile);
    // Both files are needed for reuse; if one is missing, a new pair replaces both. A file that
    // exists but doesn't parse throws instead of being replaced.
    if (certificatePem && keyPem) {
        auto certificate = certificateFromPem(*certificatePem);
        auto key = privateKeyFromPem(*keyPem);
        // The first check fails once the RADIUS CA has been replaced. The second catches a key and
        // certificate from different pairs, as a stop between the two writes below would leave
        // them.
        if (radiusCa.hasIssued(certificate.get()) &&
            X509_check_private_key(certificate.get(), key.get()) == 1) {
            return {std::move(certificate), std::move(key)};
        }
    }
    auto key = generateEcKey();
    const auto now = std::chrono::system_clock::now();
    auto certificate =
        radiusCa.issue(CertificateRequest{.commonName = "velumi-dev-service RADIUS intermediate CA",
                                          .kind = CertificateRequest::Kind::authority,
                                          .dnsNames = {},
                                          .ipAddresses = {},
                                          .notBefore = now - std::chrono::hours(1),
                                          .notAfter = now + intermediateLifetime,
                                          .serialHex = {}},
                       key.get());
    writeStateFile(keyFile, privateKeyToPem(key.get()), true);
    writeStateFile(certificateFile, certificateToPem(certificate.get()));
    return {std::move(certificate), std::move(key)};
}

// A second self-signed root beside the RADIUS CA: the unrelated root of a bundle, or the new root of a
// rollover.
CertificateAuthority secondRoot(const fs::path& stateDir) {
    return CertificateAuthority::loadOrCreate(stateDir, "radius-second-ca",
                                              "velumi-dev-service second RADIUS CA",
                                              CertificateAuthority::KeyType::ec);
}

} // namespace

RadiusFiles::RadiusFiles(const fs::path& stateDir, const CertificateAuthority& radiusCa,
                         const CertificateAuthority& clientCa, const std::string& serverName,
                         RadiusChain chain, RadiusServerRoot serverRoot)
    : m_directory(stateDir / "radius")
    , m_clientCa(clientCa) {
    const bool rollover = chain == RadiusChain::rolloverOldFirst || chain == RadiusChain::rolloverNewFirst;
    // Rejected before the state directory is touched, so a bad combination leaves no files behind.
    if (serverRoot == RadiusServerRoot::newRoot && !rollover) {
        throw std::invalid_argument(
            "the RADIUS server certificate comes from the new root only in a rollover");
    }
    // Before the lock: loading a CA takes it too.
    std::optional<CertificateAuthority> second;
    // `second` is set for three of the six chains, and the branches below dereference it for those
    // three only.
    if (rollover || chain == RadiusChain::rootIntermediateOtherRoot) {
        second = secondRoot(stateDir);
    }
    // Held to the end of the constructor, so it covers both the reuse or renewal of the
    // intermediate and the writing of the server files.
    DirectoryLock lock(stateDir);
    fs::create_directories(m_directory);

    const auto now = std::chrono::system_clock::now();
    // One request serves every chain, and only the signer differs. The name is repeated as a DNS
    // name because TLS clients look for it there before the common name. The start lies an hour
    // back to allow for clocks that run behind.
    const CertificateRequest request{.commonName = serverName,
                                     .kind = CertificateRequest::Kind::tlsServer,
                                     .dnsNames = {serverName},
                                     .ipAddresses = {},
                                     .notBefore = now - std::chrono::hours(1),
                                     .notAfter = now + serverCertificateLifetime,
                                     .serialHex = newSerialHex()};
    auto key = generateEcKey();
    std::string serverPem;
    std::string chainPem;
    // chainPem stays empty here and in a rollover, because a root signs directly; server-chain.pem
    // then equals server.pem.
    if (chain == RadiusChain::direct) {
        serverPem = certificateToPem(radiusCa.issue(request, key.get()).get());
        m_bundle.push_back(copyOf(radiusCa.certificate()));
    } else if (rollover) {
        // The signer and the order are independent. With rolloverNewFirst and oldRoot, the RADIUS
        // CA signs while the bundle lists the second root first.
        const CertificateAuthority& issuer = serverRoot == RadiusServerRoot::newRoot ? *second : radiusCa;
        serverPem = certificateToPem(issuer.issue(request, key.get()).get());
        m_bundle.push_back(copyOf(radiusCa.certificate()));
        m_bundle.push_back(copyOf(second->certificate()));
        if (chain == RadiusChain::rolloverNewFirst) {
            std::swap(m_bundle[0], m_bundle[1]);
        }
    } else {
        auto intermediate = loadOrCreateIntermediate(stateDir, radiusCa);
        const auto certificate =
            issueCertificate(request, key.get(), intermediate.certificate.get(), intermediate.key.get());
        // The server certificate alone, as some RADIUS servers send it: the supplicant's CA file must
        // then hold the whole chain.
        serverPem = certificateToPem(certificate.get());
        // Has to be taken before the intermediate is moved into the bundle below, which leaves its
        // handle empty.
        chainPem = certificateToPem(intermediate.certificate.get());
        if (chain == RadiusChain::intermediateThenRoot) {
            m_bundle.push_back(std::move(intermediate.certificate));
            m_bundle.push_back(copyOf(radiusCa.certificate()));
        } else {
            // Also the path for rootIntermediateOtherRoot, which ends up as root, intermediate,
            // second root.
            m_bundle.push_back(copyOf(radiusCa.certificate()));
            m_bundle.push_back(std::move(intermediate.certificate));
        }
        if (chain == RadiusChain::rootIntermediateOtherRoot) {
            m_bundle.push_back(copyOf(second->certificate()));
        }
    }
    writeStateFile(m_directory / "server-key.pem", privateKeyToPem(key.get()), true);
    writeStateFile(m_directory / "server.pem", serverPem);
    // The server's own certificate must come first and its issuer after it, the order in which TLS
    // sends a chain. The root is left out, as the supplicant has to hold it already.
    writeStateFile(m_directory / "server-chain.pem", serverPem + chainPem);
}

std::string RadiusFiles::caBundle() const {
    X509StackPtr certificates(sk_X509_new_null());
    if (!certificates) {
        throwOpenSslError("cannot make the RADIUS CA bundle");
    }
    for (const auto& certificate : m_bundle) {
        auto copy = copyOf(certificate.get());
        // The push stores the bare pointer without taking a reference. Until it succeeds `copy`
        // still owns the reference and frees it if the exception is thrown; releasing it
        // afterwards prevents a double free.
        if (!sk_X509_push(certificates.get(), copy.get())) {
            throwOpenSslError("cannot make the RADIUS CA bundle");
        }
        copy.release(); // owned by the stack now
    }
    // With no key and no certificate of its own, the bundle carries just the CA stack, in
    // m_bundle's order. As in makePkcs12, -1 leaves the MAC to the next call.
    const Pkcs12Ptr bundle(PKCS12_create("", "RADIUS CA", nullptr, nullptr, certificates.get(),
                                         NID_aes_256_cbc, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, -1, 0));
    if (!bundle || !PKCS12_set_mac(bundle.get(), "", -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256())) {
        throwOpenSslError("cannot make the RADIUS CA bundle");
    }
    const BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !i2d_PKCS12_bio(bio.get(), bundle.get())) {
        throwOpenSslError("cannot write the RADIUS CA bundle");
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

// The file is replaced as a whole and no earlier list is kept here, so pass all revoked serials
// each time, not only the new ones. The mutex keeps two threads from building and writing the file
// at once.
void RadiusFiles::publishRevocations(const std::vector<std::string>& revokedSerials) const {
    const std::lock_guard lock(m_mutex);
    writeStateFile(m_directory / "client-ca.pem",
                   m_clientCa.certificatePem() + m_clientCa.revocationListPem(revokedSerials));
}

} // namespace devservice
