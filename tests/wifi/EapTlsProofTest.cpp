// From a profile that the local provisioning service issues to an EAP-TLS authentication: the app's
// client requests the profile over HTTPS, VelumiWifi installs it through the NetworkManager installer
// into NetworkManager's own daemon, and eap-tls-proof reads back what the daemon holds and
// authenticates with exactly that (eapol_test) against FreeRADIUS, which runs from the files the
// service writes for it: a server certificate for the realm's RADIUS name and the client CA with its
// revocation list.

#include "EapTlsProof.h"

#include "RunTask.h"
#include "dev_service/DemoAccount.h"
#include "dev_service/DevService.h"
#include "dev_service/Pki.h"
#include "dev_service/StateFiles.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"
#include "velumi_wifi/WifiChannel.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using devservice::RadiusChain;
using test::runTask;
using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    return devservice::readStateFile(path).value_or(std::string());
}

// Writes `pem` into `directory` under `name`, gives the path as text.
QString writeFile(const QTemporaryDir& directory, const char* name, const std::string& pem) {
    const fs::path path = fs::path(directory.path().toStdString()) / name;
    devservice::writeStateFile(path, pem, true);
    return QString::fromStdString(path.string());
}

int certificatesIn(const QString& pem) {
    return static_cast<int>(pem.count(QStringLiteral("-----BEGIN CERTIFICATE-----")));
}

class EapTlsProofTest : public testing::Test {
protected:
    void SetUp() override {
        NetworkManagerModule::registerOnChannel();
        runTask(SecretStore::removeAll());
    }

    void TearDown() override {
        runTask(VelumiWifi::removeWifi());
        MethodChannel(wifi_channel::name).setMethodCallHandler({});
        runTask(SecretStore::removeAll());
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        service.reset();
    }

    // Starts a fresh service that issues the RADIUS server certificate as `chain` says, lets the app's
    // client request a device profile from it and installs that profile as the profile screens do.
    PFXProfile installIssuedProfile(RadiusChain chain = RadiusChain::direct) {
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        service.reset();
        stateDir = std::make_unique<QTemporaryDir>();
        devservice::DevServiceOptions options;
        options.stateDir = stateDir->path().toStdString();
        options.caDir = devservice::DevService::buildCaDir();
        options.radiusChain = chain;
        service = std::make_unique<devservice::DevService>(options);

        const devservice::TokenTriple tokens = service->mintTokens();
        runTask(SecretStore::write(SecretStoreKeys::accessToken, QString::fromStdString(tokens.accessToken)));
        runTask(
            SecretStore::write(SecretStoreKeys::refreshToken, QString::fromStdString(tokens.refreshToken)));
        runTask(SecretStore::write(SecretStoreKeys::idToken, QString::fromStdString(tokens.idToken)));
        const bool initialised =
            runTask(Api::instance().init(QUrl(QString::fromStdString(service->apiUri())),
                                         QUrl(QString::fromStdString(service->authUri()))));
        EXPECT_TRUE(initialised);
        const QString name = QStringLiteral("Laptop");
        PFXProfile profile = runTask(PFXProfile::requestProfile(name));
        runTask(VelumiWifi::removeWifi());
        EXPECT_TRUE(runTask(VelumiWifi::install(profile)));
        return profile;
    }

    test::EapTlsProofResult proof(const QStringList& extra = {}) const {
        return test::eapTlsCheck(*service, extra);
    }

    fs::path state() const { return fs::path(stateDir->path().toStdString()); }

    std::unique_ptr<QTemporaryDir> stateDir;
    std::unique_ptr<devservice::DevService> service;
};

TEST_F(EapTlsProofTest, IssuedProfileInstalledInNetworkManagerGetsAccessAccept) {
    const PFXProfile profile = installIssuedProfile();
    EXPECT_EQ(profile.radiusCA.toStdString(), service->radiusCaPem()) << "a bundle of one CA stays as it was";
    EXPECT_EQ(profile.radiusCN.toStdString(), devservice::demo::radiusServerName);

    const test::EapTlsProofResult result = proof();
    EXPECT_TRUE(result.accepted()) << result;
    EXPECT_THAT(result.output, HasSubstr("Access-Accept"));
}

TEST_F(EapTlsProofTest, ServerCertificateFromAnIntermediateIsAcceptedWhicheverOrderTheBundleHas) {
    for (const RadiusChain chain : {RadiusChain::rootThenIntermediate, RadiusChain::intermediateThenRoot}) {
        const bool rootFirst = chain == RadiusChain::rootThenIntermediate;
        SCOPED_TRACE(rootFirst ? "root first" : "intermediate first");
        const PFXProfile profile = installIssuedProfile(chain);
        const std::string root = service->radiusCaPem();
        const std::string intermediate = fileText(state() / "radius-intermediate.pem");
        ASSERT_EQ(certificatesIn(profile.radiusCA), 2) << "the whole chain reaches NetworkManager's CA file";
        EXPECT_EQ(profile.radiusCA.toStdString(), rootFirst ? root + intermediate : intermediate + root);

        const test::EapTlsProofResult result = proof();
        EXPECT_TRUE(result.accepted()) << result;

        // What a CA file with only the bundle's first certificate meets: the server's certificate
        // cannot be verified.
        const QTemporaryDir files;
        const std::string first =
            profile.radiusCA.toStdString().substr(0, (rootFirst ? root : intermediate).size());
        const test::EapTlsProofResult cut =
            proof({QStringLiteral("--ca-cert"), writeFile(files, "first-only.pem", first)});
        EXPECT_TRUE(cut.rejected()) << cut;
        EXPECT_THAT(cut.output, HasSubstr("Certificate verification failed")) << cut;
    }
}

TEST_F(EapTlsProofTest, EverySafeguardRefusesWhatItGuardsAgainst) {
    installIssuedProfile();
    const test::EapTlsProofResult genuine = proof();
    ASSERT_TRUE(genuine.accepted()) << "the same set-up authenticates unchanged: " << genuine;

    // Certificates the service never issued: another CA, a server certificate for another name from
    // the RADIUS CA, one for the right name from the other CA, and a client certificate from the
    // other CA for the same identity.
    using devservice::CertificateRequest;
    const auto now = std::chrono::system_clock::now();
    const auto request = [&](const std::string& name, CertificateRequest::Kind kind) {
        return CertificateRequest{.commonName = name,
                                  .kind = kind,
                                  .dnsNames = kind == CertificateRequest::Kind::tlsServer
                                                  ? std::vector<std::string>{name}
                                                  : std::vector<std::string>{},
                                  .ipAddresses = {},
                                  .notBefore = now - std::chrono::hours(1),
                                  .notAfter = now + std::chrono::hours(24),
                                  .serialHex = devservice::newSerialHex()};
    };
    const auto otherCaKey = devservice::generateEcKey();
    const auto otherCa =
        devservice::issueCertificate(request("another CA", CertificateRequest::Kind::authority),
                                     otherCaKey.get(), nullptr, otherCaKey.get());
    const auto radiusCa = devservice::certificateFromPem(fileText(state() / "radius-ca.pem"));
    const auto radiusCaKey = devservice::privateKeyFromPem(fileText(state() / "radius-ca-key.pem"));
    const std::string radiusName = devservice::demo::radiusServerName;
    const auto serverKey = devservice::generateEcKey();
    const auto otherName =
        devservice::issueCertificate(request("radius.elsewhere.example", CertificateRequest::Kind::tlsServer),
                                     serverKey.get(), radiusCa.get(), radiusCaKey.get());
    const auto otherIssuer =
        devservice::issueCertificate(request(radiusName, CertificateRequest::Kind::tlsServer),
                                     serverKey.get(), otherCa.get(), otherCaKey.get());
    const auto clientKey = devservice::generateRsaKey();
    const auto foreignClient = devservice::issueCertificate(
        request(service->profiles().back().identity, CertificateRequest::Kind::tlsClient), clientKey.get(),
        otherCa.get(), otherCaKey.get());

    const QTemporaryDir files;
    const QString serverKeyFile =
        writeFile(files, "server-key.pem", devservice::privateKeyToPem(serverKey.get()));
    const struct {
        const char* safeguard;
        QStringList arguments;
        const char* reason; // as eapol_test or FreeRADIUS reports it
    } cases[] = {
        {"domain-match: a server certificate for another name",
         {QStringLiteral("--server-cert"),
          writeFile(files, "other-name.pem", devservice::certificateToPem(otherName.get())),
          QStringLiteral("--server-key"), serverKeyFile},
         "Domain mismatch"},
        {"the CA file: a server certificate from another CA",
         {QStringLiteral("--server-cert"),
          writeFile(files, "other-issuer.pem", devservice::certificateToPem(otherIssuer.get())),
          QStringLiteral("--server-key"), serverKeyFile},
         "error 20 (unable to get local issuer certificate) depth 0"},
        {"the client CA: a client certificate from another CA",
         {QStringLiteral("--client-cert"),
          writeFile(files, "client.pem", devservice::certificateToPem(foreignClient.get())),
          QStringLiteral("--private-key"),
          writeFile(files, "client-key.pem", devservice::privateKeyToPem(clientKey.get()))},
         "Login incorrect (eap_tls: (TLS) OpenSSL says error 20 : unable to get local issuer certificate)"},
        {"the key's encryption: the wrong key password",
         {QStringLiteral("--key-password"), QStringLiteral("not-the-password")},
         "Failed to load private key"},
    };
    for (const auto& c : cases) {
        const test::EapTlsProofResult result = proof(c.arguments);
        EXPECT_TRUE(result.rejected()) << c.safeguard << ": " << result;
        EXPECT_THAT(result.output, HasSubstr(c.reason)) << c.safeguard;
    }
}

TEST_F(EapTlsProofTest, RevokedProfileIsRejectedWithTheSameFiles) {
    PFXProfile profile = installIssuedProfile();
    const QTemporaryDir saved;
    const test::EapTlsProofResult before =
        proof({QStringLiteral("--save"), saved.path() + QStringLiteral("/files")});
    ASSERT_TRUE(before.accepted()) << before;

    runTask(profile.revoke());

    const test::EapTlsProofResult after =
        test::eapTlsReplay(*service, saved.path() + QStringLiteral("/files"));
    EXPECT_TRUE(after.rejected()) << after;
    EXPECT_THAT(after.output, HasSubstr("certificate revoked")) << after;
    EXPECT_THAT(fileText(service->radiusDir() / "client-ca.pem"), HasSubstr("-----BEGIN X509 CRL-----"));
}

} // namespace
