#pragma once

// What a RADIUS server needs to authenticate the profiles that the service issues, and what the
// profiles need to trust that server.

#include "dev_service/CertificateAuthority.h"
#include "platform/handles/OpenSslPtr.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace devservice {

// How the RADIUS server certificate chains up to the CA certificates in the profiles' "radiusCA".
enum class RadiusChain {
    direct,               // the RADIUS CA issues it; "radiusCA" holds that CA alone
    rootThenIntermediate, // an intermediate of the RADIUS CA issues it; "radiusCA" holds root, intermediate
    intermediateThenRoot, // the same, with "radiusCA" listing the intermediate first
    rootIntermediateOtherRoot, // as rootThenIntermediate, with a second, unrelated root after them
    rolloverOldFirst, // a root rollover: "radiusCA" holds the RADIUS CA (old) and a second root (new),
                      // in that order; the server certificate comes from the root RadiusServerRoot names
    rolloverNewFirst, // the same with the new root listed first
};

// Which root of a rollover issues the RADIUS server certificate.
enum class RadiusServerRoot { oldRoot, newRoot };

// Issues the RADIUS server certificate for `serverName` (the realm's "radiusCN") at start and keeps
// the RADIUS server's files in DIR = "<state>/radius":
//   DIR/server.pem        the server certificate alone (also with an intermediate CA: then the
//                         supplicant verifies it only when its CA file holds root and intermediate)
//   DIR/server-chain.pem  the server certificate followed by its intermediate, if any (what most
//                         RADIUS servers send; a supplicant that trusts only the root then verifies it)
//   DIR/server-key.pem    its key (owner only)
//   DIR/client-ca.pem     the CA of the profiles' client certificates, followed by its current CRL
// The intermediate CA, when asked for, is kept in "<state>/radius-intermediate(-key).pem", the second
// root (other root, new root of a rollover) in "<state>/radius-second-ca(-key).pem".
class RadiusFiles {
public:
    RadiusFiles(const std::filesystem::path& stateDir, const CertificateAuthority& radiusCa,
                const CertificateAuthority& clientCa, const std::string& serverName, RadiusChain chain,
                RadiusServerRoot serverRoot = RadiusServerRoot::oldRoot);

    std::filesystem::path directory() const { return m_directory; }
    // The profiles' "radiusCA": a PKCS#12 bundle without key or password holding the CA certificates.
    std::string caBundle() const;
    // Rewrites DIR/client-ca.pem with a CRL that lists `revokedSerials` (upper-case hexadecimal). A
    // RADIUS server reads it when it starts.
    void publishRevocations(const std::vector<std::string>& revokedSerials) const;

private:
    std::filesystem::path m_directory;
    const CertificateAuthority& m_clientCa;
    std::vector<X509Ptr> m_bundle; // in the order of "radiusCA"
    mutable std::mutex m_mutex;
};

} // namespace devservice
