// From a profile that the local provisioning service issues to an EAP-TLS authentication: the app's
// client requests the profile over HTTPS, VelumiWifi installs it through the NetworkManager installer
// into NetworkManager's own daemon, and eap-tls-proof reads back what the daemon holds and
// authenticates with exactly that (eapol_test) against FreeRADIUS, which runs from the files the
// service writes for it: a server certificate for the realm's RADIUS name and the client CA with its
// revocation list.

#include "EapTlsProof.h"

#include "NmConnections.h"
#include "RunTask.h"
#include "StoredSession.h"
#include "dev_service/DemoAccount.h"
#include "dev_service/DevService.h"
#include "dev_service/Pki.h"
#include "dev_service/StateFiles.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_wifi/CaFile.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/NetworkManagerModule.h"
#include "velumi_wifi/VelumiWifi.h"
#include "velumi_wifi/WifiChannel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

using devservice::RadiusChain;
using devservice::RadiusServerRoot;
using test::runTask;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// When readStateFile() gives no value the result is empty text, so a wrong path shows up later, as
// a failed comparison or a PEM that does not parse.
std::string fileText(const fs::path& path) {
    return devservice::readStateFile(path).value_or(std::string());
}

// Writes `pem` into `directory` under `name`, gives the path as text.
QString writeFile(const QTemporaryDir& directory, const char* name, const std::string& pem) {
    // The file lives inside the temporary directory, which deletes its content when it is
    // destroyed. The caller has to keep `directory` alive for as long as a proof uses the returned
    // path.
    const fs::path path = fs::path(directory.path().toStdString()) / name;
    devservice::writeStateFile(path, pem, true);
    return QString::fromStdString(path.string());
}

// Counts the opening marks and parses nothing, so a block that is cut off after its first line
// still counts as one.
int certificatesIn(const QString& pem) {
    return static_cast<int>(pem.count(QStringLiteral("-----BEGIN CERTIFICATE-----")));
}

// The certificates of a PEM text, each as its own PEM block.
std::vector<std::string> pemBlocks(const std::string& pem) {
    // Walks from one opening mark to the next, which leaves out any text between the blocks.
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    // The newline belongs to the mark, so that a block equals the text of a PEM that holds one
    // certificate, which is what pems() gives for the comparisons. A last block without that
    // newline is not found.
    const std::string end = "-----END CERTIFICATE-----\n";
    std::vector<std::string> blocks;
    for (std::size_t start = pem.find(begin); start != std::string::npos; start = pem.find(begin, start)) {
        const std::size_t stop = pem.find(end, start);
        // A block without its end stops the walk; the blocks before it are still returned.
        if (stop == std::string::npos) {
            break;
        }
        // The length runs from the opening mark through the end mark of 26 characters. With start
        // 10 and stop 710 the block has 710 + 26 - 10 = 726 characters, and the next search begins
        // at 736.
        blocks.push_back(pem.substr(start, stop + end.size() - start));
        start = stop + end.size();
    }
    return blocks;
}

// The second argument makes OpenSSL check the signature as well as compare the names, so a
// certificate that merely names itself as its issuer does not pass. An error is a negative result
// and counts as not self-signed.
bool isSelfSigned(const std::string& pem) {
    const auto certificate = devservice::certificateFromPem(pem);
    return X509_self_signed(certificate.get(), 1) == 1;
}

// The CA file of the one eduroam connection NetworkManager holds, as the daemon names it.
std::string installedCaFile() {
    // The path comes from the daemon's own settings rather than from the installer, so the tests
    // read the very file that NetworkManager has been told to use.
    const NmConnections nm;
    const QStringList paths = nm.eduroamPaths();
    // No connection, or more than one, gives empty text. A failed installation or a leftover
    // connection then makes the caller's comparison fail, instead of the wrong file being read.
    if (paths.size() != 1) {
        return {};
    }
    QFile file(nm.settings(paths[0]).filePath("802-1x", "ca-cert"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The device profile as the keyring holds it.
PFXProfile storedProfile() {
    // If the keyring has no record, the parser gets empty text and throws, so the test fails here
    // and does not go on with an empty profile.
    const std::optional<QString> record = runTask(SecretStore::read(SecretStoreKeys::userProfile));
    return PFXProfile::fromJson(nlohmann::ordered_json::parse(record.value_or(QString()).toStdString()));
}

// The two ways a supplicant can get the files, as paths or as blobs. Tests that loop over them run
// the same installed profile through both.
const test::SupplicantSetUp bothWays[] = {test::byPath, test::asBlobs};

// The daemon's connection, the keyring and the client's singletons outlive a single test, so the
// fixture clears them around each one. The service and its state directory belong to the fixture
// object and exist once installIssuedProfile() has run, which proof(), pems() and state() rely on.
class EapTlsProofTest : public testing::Test {
protected:
    void SetUp() override {
        NetworkManagerModule::registerOnChannel();
        // Clears what a run that ended before its TearDown() may have left in the keyring.
        runTask(SecretStore::removeAll());
    }

    void TearDown() override {
        // The connection is removed first, while the channel still has the handler that SetUp()
        // registered; the next line takes the handler away.
        runTask(VelumiWifi::removeWifi());
        MethodChannel(wifi_channel::name).setMethodCallHandler({});
        runTask(SecretStore::removeAll());
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        service.reset();
    }

    // Starts a fresh service that issues the RADIUS server certificate as `chain` says, lets the app's
    // client request a device profile from it and installs that profile as the profile screens do.
    PFXProfile installIssuedProfile(RadiusChain chain = RadiusChain::direct,
                                    RadiusServerRoot serverRoot = RadiusServerRoot::oldRoot) {
        // Tests with a loop call this once per round, so the client state and the service of the
        // round before have to go first.
        Api::resetForTesting();
        ProxiedHttpOverrides::resetForTesting();
        // The old service has to end before the next line, because assigning a new directory
        // deletes the old one together with the state files that service was given.
        service.reset();
        stateDir = std::make_unique<QTemporaryDir>();
        devservice::DevServiceOptions options;
        options.stateDir = stateDir->path().toStdString();
        options.caDir = devservice::DevService::buildCaDir();
        options.radiusChain = chain;
        options.radiusServerRoot = serverRoot;
        service = std::make_unique<devservice::DevService>(options);

        // Tokens that the service mints itself take the place of a login, and they are stored
        // before init() points the client at the service's two addresses.
        const devservice::TokenTriple tokens = service->mintTokens();
        test::storeSession(tokens);
        const bool initialised =
            runTask(Api::instance().init(QUrl(QString::fromStdString(service->apiUri())),
                                         QUrl(QString::fromStdString(service->authUri()))));
        // EXPECT rather than ASSERT, since the fatal form cannot be used in a function that
        // returns a value. After a failure here the steps below still run and may report failures
        // of their own.
        EXPECT_TRUE(initialised);
        const QString name = QStringLiteral("Laptop");
        PFXProfile profile = runTask(PFXProfile::requestProfile(Api::instance(), name));
        // Takes away a connection from an earlier round, so that the installation leaves exactly
        // one, as installedCaFile() requires.
        runTask(VelumiWifi::removeWifi());
        EXPECT_TRUE(runTask(VelumiWifi::install(profile)));
        return profile;
    }

    // Without `extra` the proof uses what the daemon holds. Arguments in `extra` put another file
    // or password in the place of one of those values, and the rest stays as installed.
    test::EapTlsProofResult proof(const QStringList& extra = {},
                                  const test::SupplicantSetUp& setUp = test::byPath) const {
        return test::eapTlsCheck(*service, extra, setUp);
    }

    // The PEM of the bundle's certificates by their part: "root" (the RADIUS CA), "intermediate",
    // "second root".
    std::vector<std::string> pems(const std::vector<std::string>& parts) const {
        // Built on each call, because a test may have started another service since the last one.
        // The intermediate has no accessor here and is read from the state directory; a part name
        // that is not in the map makes at() throw.
        const std::map<std::string, std::string> byPart{
            {"root", service->radiusCaPem()},
            {"intermediate", fileText(state() / "radius-intermediate.pem")},
            {"second root", service->radiusSecondRootPem()},
        };
        std::vector<std::string> result;
        for (const std::string& part : parts) {
            result.push_back(byPart.at(part));
        }
        return result;
    }

    fs::path state() const { return fs::path(stateDir->path().toStdString()); }

    // Declared before the service, so that it is destroyed after it: members go in reverse order,
    // and the service must not lose its state files while it still exists.
    std::unique_ptr<QTemporaryDir> stateDir;
    std::unique_ptr<devservice::DevService> service;
};

// The plain case: the bundle is a single CA and the proof gets no extra arguments, so it depends
// on nothing but the issued profile and its installation.
TEST_F(EapTlsProofTest, IssuedProfileInstalledInNetworkManagerGetsAccessAccept) {
    const PFXProfile profile = installIssuedProfile();
    EXPECT_EQ(profile.radiusCA.toStdString(), service->radiusCaPem()) << "a bundle of one CA stays as it was";
    EXPECT_EQ(profile.radiusCN.toStdString(), devservice::demo::radiusServerName);

    const test::EapTlsProofResult result = proof();
    EXPECT_TRUE(result.accepted()) << result;
    EXPECT_THAT(result.output, HasSubstr("Access-Accept"));
}

// Both rounds use the same kinds of certificates and differ in the bundle's order. Each is proved
// once with the installed CA file and once with a file cut down to one certificate.
TEST_F(EapTlsProofTest, ServerCertificateFromAnIntermediateIsAcceptedWhicheverOrderTheBundleHas) {
    for (const RadiusChain chain : {RadiusChain::rootThenIntermediate, RadiusChain::intermediateThenRoot}) {
        const bool rootFirst = chain == RadiusChain::rootThenIntermediate;
        SCOPED_TRACE(rootFirst ? "root first" : "intermediate first");
        const PFXProfile profile = installIssuedProfile(chain);
        const std::string root = service->radiusCaPem();
        const std::string intermediate = fileText(state() / "radius-intermediate.pem");
        ASSERT_EQ(certificatesIn(profile.radiusCA), 2) << "the whole chain reaches NetworkManager's CA file";
        // The bundle has to be the two PEM texts joined with nothing between them; the cut further
        // down relies on that.
        EXPECT_EQ(profile.radiusCA.toStdString(), rootFirst ? root + intermediate : intermediate + root);

        const test::EapTlsProofResult result = proof();
        EXPECT_TRUE(result.accepted()) << result;

        // What a CA file with only the bundle's first certificate meets: the server's certificate
        // cannot be verified.
        const QTemporaryDir files;
        // The length of the first certificate's PEM is where the second begins, so this prefix is
        // one complete certificate: the root in the first round, the intermediate in the second.
        const std::string first =
            profile.radiusCA.toStdString().substr(0, (rootFirst ? root : intermediate).size());
        const test::EapTlsProofResult cut =
            proof({QStringLiteral("--ca-cert"), writeFile(files, "first-only.pem", first)});
        // Either half alone fails. The intermediate is no self-signed end for the chain, and with
        // the root alone nothing supplies the link to the server's certificate, which shows that
        // the intermediate comes from the CA file in this set-up.
        EXPECT_TRUE(cut.rejected()) << cut;
        EXPECT_THAT(cut.output, HasSubstr("Certificate verification failed")) << cut;
    }
}

TEST_F(EapTlsProofTest, EveryBundleOrderGivesACaFileThatStartsWithItsRootAndAuthenticatesInBothWays) {
    // Two orders per chain, because the installer sorts the file but leaves the profile alone. In
    // the last row [root, intermediate, second root] becomes [root, second root, intermediate]:
    // the root that anchors the chain, then the other root, then the intermediate.
    const struct {
        RadiusChain chain;
        std::vector<std::string> bundle; // as the service sends it, and the keyring keeps it
        std::vector<std::string> caFile; // as the installer writes it
    } cases[] = {
        {RadiusChain::direct, {"root"}, {"root"}},
        {RadiusChain::rootThenIntermediate, {"root", "intermediate"}, {"root", "intermediate"}},
        {RadiusChain::intermediateThenRoot, {"intermediate", "root"}, {"root", "intermediate"}},
        {RadiusChain::rootIntermediateOtherRoot,
         {"root", "intermediate", "second root"},
         {"root", "second root", "intermediate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bundle));
        const PFXProfile profile = installIssuedProfile(c.chain);
        EXPECT_THAT(pemBlocks(profile.radiusCA.toStdString()), ElementsAreArray(pems(c.bundle)));
        EXPECT_EQ(storedProfile().radiusCA, profile.radiusCA) << "the keyring keeps the bundle as it came";

        // Read back through the daemon, so this covers the sorting, the writing and the path that
        // the connection carries.
        const std::string caFile = installedCaFile();
        const std::vector<std::string> certificates = pemBlocks(caFile);
        EXPECT_THAT(certificates, ElementsAreArray(pems(c.caFile)));
        // Fatal, because front() on an empty vector in the next line would be undefined behaviour.
        ASSERT_FALSE(certificates.empty());
        EXPECT_TRUE(isSelfSigned(certificates.front())) << "the CA file starts with a self-signed root";
        EXPECT_EQ(wifi::caFileOrderFault(QByteArray::fromStdString(caFile)), std::nullopt);

        // One installation serves both ways, so a difference between their results can come only
        // from how the supplicant is set up.
        for (const test::SupplicantSetUp& setUp : bothWays) {
            const test::EapTlsProofResult result = proof({}, setUp);
            EXPECT_TRUE(result.accepted()) << setUp.name() << ": " << result;
        }
    }
}

TEST_F(EapTlsProofTest, RolloverTrustsEitherRootByPathAndOnlyTheFirstListedAsBlobs) {
    // A supplicant that reads one certificate from a CA blob trusts the CA file's first root only.
    for (const RadiusChain chain : {RadiusChain::rolloverOldFirst, RadiusChain::rolloverNewFirst}) {
        for (const RadiusServerRoot serverRoot : {RadiusServerRoot::oldRoot, RadiusServerRoot::newRoot}) {
            const bool oldFirst = chain == RadiusChain::rolloverOldFirst;
            // True when the server's root is the one listed first. Old root first with a server
            // under the old root gives true == true; new root first with a server under the new
            // root gives false == false, which is true as well; the two mixed cases give false.
            const bool underFirstListed = oldFirst == (serverRoot == RadiusServerRoot::oldRoot);
            SCOPED_TRACE(std::string(oldFirst ? "[old root, new root]" : "[new root, old root]") +
                         (underFirstListed ? ", server under the first" : ", server under the second"));
            const PFXProfile profile = installIssuedProfile(chain, serverRoot);
            // "root" is the old root and "second root" the new one, whichever of them the bundle
            // lists first.
            const std::vector<std::string> bundle =
                oldFirst ? pems({"root", "second root"}) : pems({"second root", "root"});
            EXPECT_THAT(pemBlocks(profile.radiusCA.toStdString()), ElementsAreArray(bundle));
            EXPECT_EQ(storedProfile().radiusCA, profile.radiusCA);
            EXPECT_THAT(pemBlocks(installedCaFile()), ElementsAreArray(bundle))
                << "two roots and no intermediate: the CA file keeps the bundle's order";

            // By path the supplicant loads both roots, so the server is accepted under either of
            // them and in either order.
            const test::EapTlsProofResult byPath = proof({}, test::byPath);
            EXPECT_TRUE(byPath.accepted()) << byPath;
            const test::EapTlsProofResult asBlobs = proof({}, test::asBlobs);
            if (underFirstListed) {
                EXPECT_TRUE(asBlobs.accepted()) << asBlobs;
            } else {
                // The blob ends after the first root and the server's certificate hangs from the
                // second, so its issuer is unknown. The text is checked too, so that a rejection
                // for another cause does not pass.
                EXPECT_TRUE(asBlobs.rejected()) << asBlobs;
                EXPECT_THAT(asBlobs.output, HasSubstr("unable to get local issuer certificate")) << asBlobs;
            }
        }
    }
}

TEST_F(EapTlsProofTest, AsBlobsTheSupplicantTrustsOnlyTheCaFilesFirstCertificate) {
    // What the installer's order prevents: the bundle as it came, intermediate first, as the CA file.
    const PFXProfile profile = installIssuedProfile(RadiusChain::intermediateThenRoot);
    const QTemporaryDir files;
    // This file replaces the sorted one of the installer in both proofs below, so the two runs
    // differ only in how the supplicant gets it.
    const QStringList asItCame{QStringLiteral("--ca-cert"),
                               writeFile(files, "as-it-came.pem", profile.radiusCA.toStdString())};
    const test::EapTlsProofResult byPath = proof(asItCame, test::byPath);
    EXPECT_TRUE(byPath.accepted()) << "a path gives the supplicant every certificate: " << byPath;
    const test::EapTlsProofResult asBlobs = proof(asItCame, test::asBlobs);
    EXPECT_TRUE(asBlobs.rejected()) << "a blob gives it the intermediate alone: " << asBlobs;
    // Depth 1 is the intermediate: it was found as the issuer of the server's certificate at depth
    // 0, but its own issuer, the root, is not in what the supplicant read.
    EXPECT_THAT(asBlobs.output, HasSubstr("Certificate verification failed, error 2 (unable to get issuer "
                                          "certificate) depth 1"))
        << asBlobs;

    // With the root first, the intermediate must come from the server: one that sends its
    // certificate alone cannot be verified from a blob.
    const test::SupplicantSetUp blobsCertificateAlone{test::SupplicantSetUp::Files::blobs, false};
    // No extra arguments, so this run is back on the installer's file with the root first.
    const test::EapTlsProofResult alone = proof({}, blobsCertificateAlone);
    EXPECT_TRUE(alone.rejected()) << alone;
    // Here the gap is one step lower than above: the root is known, but neither the blob nor the
    // server supplies the intermediate that issued the server's certificate.
    EXPECT_THAT(alone.output, HasSubstr("unable to get local issuer certificate")) << alone;
}

TEST_F(EapTlsProofTest, EverySafeguardRefusesWhatItGuardsAgainst) {
    installIssuedProfile();
    // The control runs. Without them a rejection further down could come from a set-up that never
    // authenticates at all, so a failure here ends the test.
    for (const test::SupplicantSetUp& setUp : bothWays) {
        const test::EapTlsProofResult genuine = proof({}, setUp);
        ASSERT_TRUE(genuine.accepted())
            << setUp.name() << ": the same set-up authenticates unchanged: " << genuine;
    }

    // Certificates the service never issued: another CA, a server certificate for another name from
    // the RADIUS CA, one for the right name from the other CA, and a client certificate from the
    // other CA for the same identity.
    using devservice::CertificateRequest;
    const auto now = std::chrono::system_clock::now();
    const auto request = [&](const std::string& name, CertificateRequest::Kind kind) {
        // The validity starts an hour back and lasts a day, so that dates cannot be the cause of a
        // rejection. Only server certificates get a DNS name, the one that the domain match
        // compares.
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
    // No issuer certificate and its own key as the signing key make this CA self-signed.
    const auto otherCa =
        devservice::issueCertificate(request("another CA", CertificateRequest::Kind::authority),
                                     otherCaKey.get(), nullptr, otherCaKey.get());
    // The service's real CA and key sign the certificate with the wrong name, so its chain is
    // valid and the name is the one thing left to refuse.
    const auto radiusCa = devservice::certificateFromPem(fileText(state() / "radius-ca.pem"));
    const auto radiusCaKey = devservice::privateKeyFromPem(fileText(state() / "radius-ca-key.pem"));
    const std::string radiusName = devservice::demo::radiusServerName;
    const auto serverKey = devservice::generateEcKey();
    const auto otherName =
        devservice::issueCertificate(request("radius.elsewhere.example", CertificateRequest::Kind::tlsServer),
                                     serverKey.get(), radiusCa.get(), radiusCaKey.get());
    // The mirror image of the one before: the right name, signed by a CA that the installed file
    // does not hold. Both certificates share one key, so one key file serves both rows.
    const auto otherIssuer =
        devservice::issueCertificate(request(radiusName, CertificateRequest::Kind::tlsServer),
                                     serverKey.get(), otherCa.get(), otherCaKey.get());
    const auto clientKey = devservice::generateRsaKey();
    // Carries the identity of the profile issued last, so that its issuer is what sets it apart.
    // back() needs at least one profile, which the installation at the start of the test provides.
    const auto foreignClient = devservice::issueCertificate(
        request(service->profiles().back().identity, CertificateRequest::Kind::tlsClient), clientKey.get(),
        otherCa.get(), otherCaKey.get());

    const QTemporaryDir files;
    const QString serverKeyFile =
        writeFile(files, "server-key.pem", devservice::privateKeyToPem(serverKey.get()));
    // Each row changes one thing against the control runs. `reason` ties the rejection to the
    // safeguard that the row is about; being rejected is not enough.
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
    for (const test::SupplicantSetUp& setUp : bothWays) {
        for (const auto& c : cases) {
            const test::EapTlsProofResult result = proof(c.arguments, setUp);
            EXPECT_TRUE(result.rejected()) << setUp.name() << ", " << c.safeguard << ": " << result;
            EXPECT_THAT(result.output, HasSubstr(c.reason)) << setUp.name() << ", " << c.safeguard;
        }
    }
}

TEST_F(EapTlsProofTest, RevokedProfileIsRejectedWithTheSameFiles) {
    PFXProfile profile = installIssuedProfile();
    const QTemporaryDir saved;
    // One folder for each way, so that the second save does not overwrite the first and the replay
    // finds the set that belongs to its set-up.
    const auto folderFor = [&](const test::SupplicantSetUp& setUp) {
        return saved.path() + (setUp.files == test::SupplicantSetUp::Files::paths ? QStringLiteral("/files")
                                                                                  : QStringLiteral("/blobs"));
    };
    for (const test::SupplicantSetUp& setUp : bothWays) {
        const test::EapTlsProofResult before = proof({QStringLiteral("--save"), folderFor(setUp)}, setUp);
        // Fatal, because the replay is meaningful only for files that were accepted before the
        // revocation.
        ASSERT_TRUE(before.accepted()) << setUp.name() << ": " << before;
    }
    EXPECT_THAT(fileText(fs::path(folderFor(test::asBlobs).toStdString()) / "network.conf"),
                HasSubstr("ca_cert=\"blob://"))
        << "the blobs are kept with the network block";

    runTask(profile.revoke(Api::instance()));

    for (const test::SupplicantSetUp& setUp : bothWays) {
        // Replays the saved files instead of asking the daemon again, so the supplicant's side is
        // the same as before and the changed answer comes from the server's side.
        const test::EapTlsProofResult after = test::eapTlsReplay(*service, folderFor(setUp));
        EXPECT_TRUE(after.rejected()) << setUp.name() << ": " << after;
        EXPECT_THAT(after.output, HasSubstr("certificate revoked")) << setUp.name() << ": " << after;
    }
    // The revocation list sits in the same file as the client CA, and this checks that the file
    // now contains one.
    EXPECT_THAT(fileText(service->radiusDir() / "client-ca.pem"), HasSubstr("-----BEGIN X509 CRL-----"));
}

} // namespace
