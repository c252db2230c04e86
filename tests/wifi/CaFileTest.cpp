// The order of the CA file the installer writes: whatever order the RADIUS CA bundle has, the file
// starts with the self-signed root that anchors the chain, since a supplicant that gets the file as a
// blob reads only its first certificate.

#include "velumi_wifi/CaFile.h"

#include "dev_service/Pki.h"
#include "platform/PlatformException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using devservice::CertificateRequest;
using testing::HasSubstr;

namespace {

struct Authority {
    EvpPkeyPtr key;
    X509Ptr certificate;
    std::string pem;
};

Authority authority(const std::string& name, const Authority* issuer) {
    const auto now = std::chrono::system_clock::now();
    EvpPkeyPtr key = devservice::generateEcKey();
    X509Ptr certificate = devservice::issueCertificate(
        CertificateRequest{.commonName = name,
                           .kind = CertificateRequest::Kind::authority,
                           .notBefore = now - std::chrono::hours(1),
                           .notAfter = now + std::chrono::hours(24),
                           .serialHex = devservice::newSerialHex()},
        key.get(), issuer ? issuer->certificate.get() : nullptr, issuer ? issuer->key.get() : key.get());
    std::string pem = devservice::certificateToPem(certificate.get());
    return {std::move(key), std::move(certificate), std::move(pem)};
}

// The certificates of the tests, by name: two roots, a chain of two intermediates below root A, an
// intermediate below root B, and a root that carries root A's name under another key.
const std::map<std::string, Authority>& certificates() {
    static const std::map<std::string, Authority> all = [] {
        std::map<std::string, Authority> made;
        made.emplace("root A", authority("Root A", nullptr));
        made.emplace("root B", authority("Root B", nullptr));
        made.emplace("A1", authority("Intermediate A1", &made.at("root A")));
        made.emplace("A2", authority("Intermediate A2", &made.at("A1")));
        made.emplace("B1", authority("Intermediate B1", &made.at("root B")));
        made.emplace("root A again", authority("Root A", nullptr));
        return made;
    }();
    return all;
}

QByteArray pem(const std::vector<std::string>& names) {
    QByteArray text;
    for (const std::string& name : names) {
        text += QByteArray::fromStdString(certificates().at(name).pem);
    }
    return text;
}

std::string faultOf(const QByteArray& caFile) {
    return wifi::caFileOrderFault(caFile).value_or(QStringLiteral("(in order)")).toStdString();
}

std::string refusalOf(const QByteArray& bundle) {
    try {
        wifi::caFileFor(bundle);
    } catch (const PlatformException& error) {
        return error.what();
    }
    return "(accepted)";
}

TEST(CaFileTest, TheFileStartsWithTheRootThatAnchorsTheChainThenOtherRootsThenIntermediates) {
    const struct {
        std::vector<std::string> bundle;
        std::vector<std::string> file;
    } cases[] = {
        {{"root A"}, {"root A"}},
        {{"root A", "A1"}, {"root A", "A1"}},
        {{"A1", "root A"}, {"root A", "A1"}},
        {{"root A", "A1", "root B"}, {"root A", "root B", "A1"}},
        // The anchor is the root that issued the intermediates, not the first one listed.
        {{"root B", "A1", "root A"}, {"root A", "root B", "A1"}},
        {{"A1", "root B", "root A"}, {"root A", "root B", "A1"}},
        // Two roots and no intermediate (a rollover): the first listed.
        {{"root A", "root B"}, {"root A", "root B"}},
        {{"root B", "root A"}, {"root B", "root A"}},
        // The top of a longer chain; the intermediates keep their order.
        {{"A2", "A1", "root A"}, {"root A", "A2", "A1"}},
        {{"A1", "A2", "root B", "root A"}, {"root A", "root B", "A1", "A2"}},
        // The first intermediate that reaches a root of the bundle decides.
        {{"B1", "A1", "root A", "root B"}, {"root B", "root A", "B1", "A1"}},
        {{"A1", "root B"}, {"root B", "A1"}},
        // A root with the issuer's name but another key did not issue anything.
        {{"root A again", "A1", "root A"}, {"root A", "root A again", "A1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bundle));
        const QByteArray file = wifi::caFileFor(pem(c.bundle));
        EXPECT_EQ(file, pem(c.file));
        EXPECT_EQ(faultOf(file), "(in order)");
        EXPECT_EQ(wifi::caFileFor(file), file) << "a CA file in order stays as it is";
        if (c.bundle != c.file) {
            EXPECT_NE(wifi::caFileOrderFault(pem(c.bundle)), std::nullopt)
                << "the bundle's own order is wrong";
        }
    }
}

TEST(CaFileTest, TextAroundTheCertificatesIsLeftOut) {
    const QByteArray bundle = "Intermediate first, as some services send it:\n" + pem({"A1"}) + "\r\n\n" +
                              pem({"root A"}) + "trailing words\n";
    EXPECT_EQ(wifi::caFileFor(bundle), pem({"root A", "A1"}));
}

TEST(CaFileTest, WhatNoSupplicantCouldUseIsRefused) {
    const qsizetype rootSize = pem({"root A"}).size();
    const int fitting = static_cast<int>(wifi::maxConnectionFileSize / rootSize);
    const std::vector<std::string> largest(fitting, "root A");
    std::vector<std::string> tooLarge = largest;
    tooLarge.push_back("root A");
    EXPECT_EQ(wifi::caFileFor(pem(largest)).size(), fitting * rootSize) << "the largest file that fits";

    const struct {
        const char* what;
        QByteArray bundle;
        const char* refusal;
    } cases[] = {
        {"an intermediate alone", pem({"A1"}), "CA_WITHOUT_ROOT"},
        {"a chain without its root", pem({"A2", "A1"}),
         "hold no self-signed root (first: /CN=Intermediate A2)"},
        {"no certificate",
         "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n",
         "INVALID_ARGUMENTS"},
        {"nothing", QByteArray(), "holds no certificate"},
        {"more than 64 KiB", pem(tooLarge), "CA_TOO_LARGE"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(refusalOf(c.bundle), HasSubstr(c.refusal)) << c.what;
    }
}

TEST(CaFileTest, AnOrderFaultNamesWhatIsWrong) {
    EXPECT_THAT(faultOf(pem({"A1", "root A"})),
                HasSubstr("starts with /CN=Intermediate A1, which is not a self-signed root"));
    EXPECT_THAT(faultOf(pem({"root B", "A1", "root A"})),
                HasSubstr("certificate 1 is /CN=Root B where /CN=Root A belongs"));
    EXPECT_THAT(faultOf("no certificate"), HasSubstr("holds no certificate"));
}

} // namespace
