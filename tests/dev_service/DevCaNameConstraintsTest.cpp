// The development CA that `velumi-dev-service --init-ca` makes for a build may vouch for this computer
// only: a certificate it signs for any other name or address fails verification.

#include "dev_service/CertificateAuthority.h"
#include "dev_service/Pki.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/x509v3.h>

namespace {

using devservice::CertificateAuthority;
using devservice::CertificateRequest;

// The macro is set at compile time and must expand to a string literal, which QStringLiteral
// requires.
QString executable() {
    return QStringLiteral(VELUMI_DEV_SERVICE_EXECUTABLE);
}

// Runs the service program and waits for it to end. QProcess::execute gives a negative result if
// the program cannot start or crashes, so those cases fail as well. The ASSERT leaves only this
// helper, and the calling test goes on.
void initCa(const QString& directory) {
    ASSERT_EQ(QProcess::execute(executable(), {"--ca-dir", directory, "--init-ca"}), 0);
}

// The authority that --init-ca left in `directory`, loaded as the service loads it.
CertificateAuthority loadCa(const QString& directory) {
    // Passes the loopback constraints along with the key type. The replacement test below leaves
    // both arguments out, and that gives it a CA without the extension.
    return CertificateAuthority::loadOrCreate(directory.toStdString(), "ca", "unused",
                                              CertificateAuthority::KeyType::rsa,
                                              devservice::loopbackNameConstraints);
}

// X509_V_OK, or the error with which a server certificate for these names fails against `authority`.
int verifyServerCertificate(const CertificateAuthority& authority, const std::string& commonName,
                            const std::vector<std::string>& dnsNames, const std::vector<std::string>& ips) {
    const auto key = devservice::generateEcKey();
    // The validity reaches from an hour ago to a day ahead, so a verification right after issue
    // cannot fail over dates and blur the result.
    const auto now = std::chrono::system_clock::now();
    const auto certificate = authority.issue(CertificateRequest{.commonName = commonName,
                                                                .kind = CertificateRequest::Kind::tlsServer,
                                                                .dnsNames = dnsNames,
                                                                .ipAddresses = ips,
                                                                .notBefore = now - std::chrono::hours(1),
                                                                .notAfter = now + std::chrono::hours(24)},
                                             key.get());
    // The store trusts this one authority, and no intermediate certificates are passed, so the
    // chain is just the server certificate and the CA. No host name is set on the context either:
    // the verdict concerns the names in the certificate against the CA's constraints, not the
    // match with a server.
    X509StorePtr store(X509_STORE_new());
    X509StoreCtxPtr context(X509_STORE_CTX_new());
    if (!store || !context || !X509_STORE_add_cert(store.get(), authority.certificate()) ||
        !X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), nullptr)) {
        ADD_FAILURE() << "cannot set up the verification";
        // ASSERT cannot be used in a function that returns a value. The -1 is neither X509_V_OK
        // nor one of the two violations, so it cannot pass for an expected result.
        return -1;
    }
    return X509_verify_cert(context.get()) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context.get());
}

struct NameCase {
    const char* what;
    std::string commonName;
    std::vector<std::string> dnsNames;
    std::vector<std::string> ips;
    bool accepted;
};

// Checks the extension first, then its effect: a certificate is issued for each row and run
// through OpenSSL's own verification.
TEST(DevCaNameConstraints, TheBuildsCaVouchesForThisComputerOnly) {
    QTemporaryDir root;
    initCa(root.path());
    const auto authority = loadCa(root.path());
    ASSERT_GE(X509_get_ext_by_NID(authority.certificate(), NID_name_constraints, -1), 0);
    int critical = 0;
    // X509_get_ext_d2i returns a newly allocated structure that the caller owns, hence the
    // deleter.
    std::unique_ptr<NAME_CONSTRAINTS, decltype(&NAME_CONSTRAINTS_free)> constraints(
        static_cast<NAME_CONSTRAINTS*>(
            X509_get_ext_d2i(authority.certificate(), NID_name_constraints, &critical, nullptr)),
        &NAME_CONSTRAINTS_free);
    ASSERT_TRUE(constraints);
    // A verifier that does not know a critical extension must reject the certificate. Without the
    // mark it could ignore the limits and accept other names.
    EXPECT_EQ(critical, 1) << "name constraints must be marked critical";

    const std::vector<NameCase> cases = {
        {"the local service's certificate", "localhost", {"localhost"}, {"127.0.0.1"}, true},
        {"IPv6 loopback", "localhost", {}, {"::1"}, true},
        {"another host name", "api.velumi.org", {"api.velumi.org"}, {}, false},
        {"another name beside localhost", "localhost", {"localhost", "velumi.org"}, {}, false},
        {"a name under localhost's look-alike",
         "localhost.example.org",
         {"localhost.example.org"},
         {},
         false},
        {"a name only in the common name", "www.example.org", {}, {}, false},
        {"another IPv4 address", "localhost", {}, {"10.0.0.1"}, false},
        {"another loopback-looking IPv4 address", "localhost", {}, {"127.0.0.2"}, false},
        {"another IPv6 address", "localhost", {}, {"2001:db8::1"}, false},
    };
    for (const auto& c : cases) {
        const int result = verifyServerCertificate(authority, c.commonName, c.dnsNames, c.ips);
        if (c.accepted) {
            EXPECT_EQ(result, X509_V_OK) << c.what << ": " << X509_verify_cert_error_string(result);
        } else {
            // Accepts either way of breaking the constraints: outside the permitted names or
            // inside the excluded ones. Another error, such as an expired certificate, would fail
            // the test, because it says nothing about names.
            EXPECT_TRUE(result == X509_V_ERR_PERMITTED_VIOLATION || result == X509_V_ERR_EXCLUDED_VIOLATION)
                << c.what << ": "
                << (result == X509_V_OK ? "accepted" : X509_verify_cert_error_string(result));
        }
    }
}

TEST(DevCaNameConstraints, AnUnconstrainedCaFromAnOlderBuildIsReplaced) {
    QTemporaryDir root;
    // Uses the same directory and the same "ca" name as loadCa, so that --init-ca comes across
    // this authority.
    const auto old = CertificateAuthority::loadOrCreate(root.path().toStdString(), "ca", "older CA");
    // X509_get_ext_by_NID returns an index from 0 upwards, or -1 if the extension is missing. If
    // the old CA already had constraints, the rest of the test would prove nothing.
    ASSERT_LT(X509_get_ext_by_NID(old.certificate(), NID_name_constraints, -1), 0);
    initCa(root.path());
    const auto authority = loadCa(root.path());
    EXPECT_GE(X509_get_ext_by_NID(authority.certificate(), NID_name_constraints, -1), 0);
    // A result other than 0 means that the certificate itself changed.
    EXPECT_NE(X509_cmp(old.certificate(), authority.certificate()), 0);
    EXPECT_NE(verifyServerCertificate(authority, "api.velumi.org", {"api.velumi.org"}, {}), X509_V_OK);
}

} // namespace
