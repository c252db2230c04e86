// The CA file's order as a private connection of NetworkManager 1.52.2+ needs it: a self-signed root
// first, and every intermediate chaining up to that root.

#include "velumi_wifi/CaFileInspection.h"

#include "dev_service/Pki.h"

#include <gtest/gtest.h>

using devservice::CertificateRequest;
using wifi::CaFileVerdict;

namespace {

// Keeps the key beside the certificate, because issuing a certificate under this authority needs
// both.
struct Authority {
    EvpPkeyPtr key;
    X509Ptr certificate;
    std::string pem;
};

// Without an issuer the certificate is signed with its own key, which makes it a self-signed root.
// Validity starts `age` ago and lasts 30 days: the default of one hour gives a current
// certificate, while 400 days gives one that ended 370 days ago.
Authority authority(const std::string& name, const Authority* issuer,
                    std::chrono::hours age = std::chrono::hours(1)) {
    const auto now = std::chrono::system_clock::now();
    Authority made{devservice::generateEcKey(), nullptr, {}};
    made.certificate =
        devservice::issueCertificate(CertificateRequest{.commonName = name,
                                                        .kind = CertificateRequest::Kind::authority,
                                                        .dnsNames = {},
                                                        .ipAddresses = {},
                                                        .notBefore = now - age,
                                                        .notAfter = now - age + std::chrono::hours(24 * 30),
                                                        .serialHex = devservice::newSerialHex()},
                                     made.key.get(), issuer ? issuer->certificate.get() : nullptr,
                                     issuer ? issuer->key.get() : made.key.get());
    // PEM texts can be joined, so a case builds its file by adding them in the order under test.
    made.pem = devservice::certificateToPem(made.certificate.get());
    return made;
}

TEST(CaFileInspectionTest, OnlyARootFirstThatAnchorsEveryIntermediatePasses) {
    const Authority rootA = authority("root A", nullptr);
    const Authority intermediateA = authority("intermediate under A", &rootA);
    const Authority rootB = authority("root B", nullptr);
    const Authority expiredRoot = authority("root long expired", nullptr, std::chrono::hours(24 * 400));
    // Aged like its issuer, so the whole expired chain is out of date and a check of dates would
    // show up in the verdict.
    const Authority underExpired =
        authority("intermediate under the expired root", &expiredRoot, std::chrono::hours(24 * 400));
    // Each row pairs a file's content with its verdict. The first certificate decides most rows:
    // an intermediate there gives intermediateFirst, even when its root follows. With a root
    // first, the intermediates must chain to that very root: in [root B, intermediate A, root A]
    // the issuer is present but third, so the verdict is intermediatesNotCovered. Further roots do
    // no harm, as the rollover row shows.
    const struct {
        const char* file;
        std::string pem;
        CaFileVerdict verdict;
    } cases[] = {
        {"[root]", rootA.pem, CaFileVerdict::rootFirst},
        {"[root, intermediate]", rootA.pem + intermediateA.pem, CaFileVerdict::rootFirst},
        {"[root, intermediate, other root]", rootA.pem + intermediateA.pem + rootB.pem,
         CaFileVerdict::rootFirst},
        {"rollover [root A, root B]", rootA.pem + rootB.pem, CaFileVerdict::rootFirst},
        {"dates are not looked at: [expired root, its intermediate]", expiredRoot.pem + underExpired.pem,
         CaFileVerdict::rootFirst},
        {"[intermediate, root]", intermediateA.pem + rootA.pem, CaFileVerdict::intermediateFirst},
        {"[intermediate] alone", intermediateA.pem, CaFileVerdict::intermediateFirst},
        {"[other root, intermediate, its root]", rootB.pem + intermediateA.pem + rootA.pem,
         CaFileVerdict::intermediatesNotCovered},
        {"empty", "", CaFileVerdict::noCertificate},
        {"no PEM", "not a certificate\n", CaFileVerdict::noCertificate},
    };
    // A mismatch doesn't end the loop, and the label tells which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(wifi::inspectCaFile(QByteArray::fromStdString(c.pem)), c.verdict) << c.file;
    }
}

} // namespace
