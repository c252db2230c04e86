// The executable velumi-dev-service: command line, READY line, signals, and state kept across restarts.

#include "DevServiceTestSupport.h"
#include "dev_service/Encoding.h"
#include "dev_service/Pki.h"
#include "dev_service/StateFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <openssl/pem.h>

using namespace devtest;

namespace {

// Runs the built service as a child process and checks it from outside: its exit codes, the READY
// line and its JSON, and the files it writes. A test that needs a running process waits for the
// READY line first, since the service is started with port 0 and that line tells which ports it
// got. readyWith bundles this start, read and stop for the RADIUS chain options. The restart test
// works through the fixture's m_service instead, and reads the published revocation list back with
// crlSerials.
QString executable() {
    return QStringLiteral(VELUMI_DEV_SERVICE_EXECUTABLE);
}

// The serials that the CRL in the RADIUS server's client CA file lists (upper-case hexadecimal).
std::vector<std::string> crlSerials(const std::filesystem::path& clientCaFile) {
    // No file content becomes an empty string here, which ends in the "(no CRL)" entry below
    // rather than an exception.
    const std::string pem = devservice::readStateFile(clientCaFile).value_or("");
    // A memory BIO reads straight from the given buffer without copying it, so pem has to outlive
    // bio.
    const BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // The PEM reader passes over blocks of other types, so certificates ahead of the CRL do no
    // harm; it stops at the first CRL.
    const X509CrlPtr crl(PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr));
    std::vector<std::string> serials;
    if (!crl) {
        // An empty list would look like a CRL that revokes nothing, so a missing CRL gets an entry
        // that can match no serial.
        serials.push_back("(no CRL)");
        return serials;
    }
    // The stack belongs to crl and must not be freed. It is null for a CRL without entries;
    // sk_X509_REVOKED_num then gives -1 and the loop does not run.
    const STACK_OF(X509_REVOKED)* revoked = X509_CRL_get_REVOKED(crl.get());
    for (int i = 0; i < sk_X509_REVOKED_num(revoked); ++i) {
        // With a null second argument OpenSSL allocates a new BIGNUM, which BignumPtr has to own.
        const BignumPtr number(
            ASN1_INTEGER_to_BN(X509_REVOKED_get0_serialNumber(sk_X509_REVOKED_value(revoked, i)), nullptr));
        const OpenSslStringPtr text(BN_bn2hex(number.get()));
        serials.emplace_back(text.get());
    }
    return serials;
}

TEST(DevServiceExecutable, PrintsOneReadyLineServesAndStopsOnSigterm) {
    QTemporaryDir state;
    QProcess process;
    process.start(executable(),
                  {"--state-dir", state.path(), "--ca-dir",
                   QString::fromStdString(devservice::DevService::buildCaDir().string()), "--auth-port", "0",
                   "--api-port", "0", "--control-port", "0", "--deny-sign-in"});
    ASSERT_TRUE(process.waitForStarted());
    // The first output may take up to 30 seconds. The wait also ends when the process exits early,
    // and its standard error then explains why.
    ASSERT_TRUE(process.waitForReadyRead(30000)) << process.readAllStandardError().toStdString();
    // Output can arrive in pieces, so this waits for a whole line. It gives up after 5 seconds
    // without new data or when the process ends; the checks below then fail on what did arrive.
    while (!process.canReadLine() && process.waitForReadyRead(5000)) {
    }
    const auto line = process.readLine().toStdString();
    ASSERT_TRUE(line.starts_with("READY {")) << line;
    ASSERT_TRUE(line.ends_with("}\n"));
    // "READY " has six characters, so the JSON starts at index 6. The ordered type keeps the
    // members in the order in which they were printed.
    const auto ready = nlohmann::ordered_json::parse(line.substr(6));
    // Compares the first four keys by position, so their order counts too; members after the
    // fourth are not looked at.
    EXPECT_EQ(
        std::vector<std::string>({"authPort", "apiPort", "controlPort", "caFile"}),
        std::vector<std::string>({ready.begin().key(), std::next(ready.begin()).key(),
                                  std::next(ready.begin(), 2).key(), std::next(ready.begin(), 3).key()}));
    EXPECT_EQ(ready["caFile"], (devservice::DevService::buildCaDir() / "ca.pem").string());

    httplib::Client control("http://127.0.0.1:" + std::to_string(ready["controlPort"].get<int>()));
    const auto scenario = control.Get("/control/scenario");
    ASSERT_TRUE(scenario);
    EXPECT_EQ(nlohmann::json::parse(scenario->body)["denySignIn"], true);
    httplib::Client api("https://localhost:" + std::to_string(ready["apiPort"].get<int>()));
    api.set_ca_cert_path(ready["caFile"].get<std::string>());
    const auto realm = api.Get("/api/realm");
    ASSERT_TRUE(realm) << httplib::to_string(realm.error());
    // No token is sent, so 401 is the expected answer. That it arrives at all shows that the TLS
    // connection works with the announced CA file.
    EXPECT_EQ(realm->status, 401);

    // On Unix this sends SIGTERM. A process that dies from the signal is reported by Qt as
    // CrashExit, so NormalExit with code 0 means that the service handled it and shut down by
    // itself.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // readLine has already taken the READY line out of the buffer, so anything left would be
    // further output.
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "nothing but the READY line on standard output";
}

TEST(DevServiceExecutable, InitCaCreatesTheAuthorityOnceAndRefusesBadArguments) {
    QTemporaryDir root;
    const auto caDir = root.path() + "/ca";
    ASSERT_EQ(QProcess::execute(executable(), {"--ca-dir", caDir, "--init-ca"}), 0);
    std::ifstream first((caDir + "/ca.pem").toStdString());
    const std::string pem((std::istreambuf_iterator<char>(first)), {});
    EXPECT_TRUE(pem.starts_with("-----BEGIN CERTIFICATE-----"));
    // The mask keeps the group's read, write and execute bits: mode 0600 gives none, while 0640
    // would leave the read bit and fail.
    EXPECT_EQ(std::filesystem::status((caDir + "/ca-key.pem").toStdString()).permissions() &
                  std::filesystem::perms::group_all,
              std::filesystem::perms::none);
    // A second run must succeed too but leave the certificate byte for byte as it was, or
    // everything issued by the first CA would stop verifying.
    ASSERT_EQ(QProcess::execute(executable(), {"--ca-dir", caDir, "--init-ca"}), 0);
    std::ifstream second((caDir + "/ca.pem").toStdString());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(second)), {}), pem);

    // Exit code 2 answers a missing state directory, 1 an option value that cannot be used.
    EXPECT_EQ(QProcess::execute(executable(), {"--auth-port", "0"}), 2) << "no state directory";
    EXPECT_EQ(QProcess::execute(executable(), {"--state-dir", root.path(), "--api-port", "x"}), 1);
    EXPECT_EQ(QProcess::execute(executable(), {"--state-dir", root.path(), "--profile-limit", "many"}), 1);
}

// Starts the executable with `arguments` on free ports, gives its READY line's JSON and stops it.
nlohmann::ordered_json readyWith(const QString& stateDir, const QStringList& arguments) {
    QProcess process;
    process.start(executable(),
                  QStringList{"--state-dir", stateDir, "--ca-dir",
                              QString::fromStdString(devservice::DevService::buildCaDir().string()),
                              "--auth-port", "0", "--api-port", "0", "--control-port", "0"} +
                      arguments);
    // Stays null if the process does not start or prints something else. contains() is false for
    // null, so the caller's check fails instead of throwing.
    nlohmann::ordered_json ready;
    if (process.waitForStarted() && process.waitForReadyRead(30000)) {
        while (!process.canReadLine() && process.waitForReadyRead(5000)) {
        }
        const auto line = process.readLine().toStdString();
        if (line.starts_with("READY ")) {
            ready = nlohmann::ordered_json::parse(line.substr(6));
        }
    }
    // The process is stopped before the caller reads its files. If 10 seconds are not enough,
    // QProcess kills it when it goes out of scope.
    process.terminate();
    process.waitForFinished(10000);
    return ready;
}

TEST(DevServiceExecutable, RadiusChainOptionsIssueTheServerCertificateUnderTheRootTheyName) {
    const struct {
        QStringList arguments;
        const char* issuer;        // the state file of the CA that issues the server certificate
        bool chainHasIntermediate; // server-chain.pem: the server certificate and its intermediate
    } cases[] = {
        {{"--radius-chain", "root-intermediate-other-root"}, "radius-intermediate.pem", true},
        {{"--radius-chain", "rollover-old-first"}, "radius-ca.pem", false},
        {{"--radius-chain", "rollover-new-first", "--radius-server-root", "old"}, "radius-ca.pem", false},
        {{"--radius-chain", "rollover-old-first", "--radius-server-root", "new"},
         "radius-second-ca.pem",
         false},
        {{"--radius-chain", "rollover-new-first", "--radius-server-root", "new"},
         "radius-second-ca.pem",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // A new directory for each case, so that no CA or certificate of an earlier case can be
        // picked up.
        QTemporaryDir state;
        const auto ready = readyWith(state.path(), c.arguments);
        ASSERT_TRUE(ready.contains("radiusDir"));
        const std::filesystem::path radius = ready["radiusDir"].get<std::string>();
        const std::string server = devservice::readStateFile(radius / "server.pem").value_or("");
        const auto issuer = devservice::certificateFromPem(
            devservice::readStateFile(std::filesystem::path(state.path().toStdString()) / c.issuer)
                .value_or(""));
        const auto certificate = devservice::certificateFromPem(server);
        // X509_check_issued compares names and key identifiers but not the signature, hence the
        // X509_verify after it.
        EXPECT_EQ(X509_check_issued(issuer.get(), certificate.get()), X509_V_OK);
        EXPECT_EQ(X509_verify(certificate.get(), X509_get0_pubkey(issuer.get())), 1) << "signed by it";
        const std::string chain = devservice::readStateFile(radius / "server-chain.pem").value_or("");
        // An exact comparison: the server certificate comes first, then the intermediate if there
        // is one, and a root is never part of the chain.
        EXPECT_EQ(chain,
                  c.chainHasIntermediate ? server + devservice::certificateToPem(issuer.get()) : server);
    }

    QTemporaryDir state;
    // The last entry shows that "new" is refused together with the chain "root-first", although
    // the rollover chains above accept it.
    for (const QStringList& refused :
         {QStringList{"--radius-chain", "sideways"}, QStringList{"--radius-server-root", "newest"},
          QStringList{"--radius-chain", "root-first", "--radius-server-root", "new"}}) {
        EXPECT_EQ(QProcess::execute(executable(), QStringList{"--state-dir", state.path()} + refused), 1)
            << refused.join(' ').toStdString();
    }
}

class RestartTest : public ServiceTest {};

TEST_F(RestartTest, StateSurvivesARestart) {
    const auto tokens = m_service->mintTokens();
    const auto kept = requestProfile(tokens.accessToken, "kept").at("serial").get<std::string>();
    const auto gone = requestProfile(tokens.accessToken, "gone");
    // The certificate is taken out of the bundle now because it has to attempt a sign-in after its
    // profile is deleted and the service restarted.
    const auto device = openPkcs12(devservice::base64Decode(gone.at("data").get<std::string>()).value(), "");
    auto before = apiClient();
    ASSERT_EQ(
        before.Delete("/api/profile/" + gone.at("serial").get<std::string>(), bearer(tokens.accessToken))
            ->status,
        200);
    const auto radiusCa = m_service->radiusCaPem();
    // crlSerials gives upper-case hexadecimal, and the vectors are compared as text, so the API
    // has to write serials in the same form.
    const std::vector<std::string> revoked{gone.at("serial").get<std::string>()};
    EXPECT_EQ(crlSerials(m_service->radiusDir() / "client-ca.pem"), revoked) << "published at the revocation";

    restart();
    auto api = apiClient();
    // Tokens from before still hold, the profiles and the revocation are kept, and so are the CAs.
    const auto list = api.Get("/api/profile", bearer(tokens.accessToken));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    const auto data = nlohmann::json::parse(list->body)["data"];
    // One of the two profiles was deleted, so exactly one is left; the service's own count in the
    // message helps to tell a loading fault from a listing fault.
    ASSERT_EQ(data.size(), 1u) << list->body << " " << m_service->profiles().size();
    EXPECT_EQ(data[0]["serial"], kept);
    EXPECT_EQ(m_service->radiusCaPem(), radiusCa);
    const auto grant = tokenRequest(
        {{"grant_type", "client_certificate"},
         {"client_id", "264187013378512384.velumi.auth"},
         {"client_certificate", certificateBody(device.certificate.get())},
         {"scope",
          "openid offline_access profile.create profile.delete profile.read profile.modify realm.read"}});
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->status, 400) << "the revoked certificate stays revoked";
    EXPECT_EQ(crlSerials(m_service->radiusDir() / "client-ca.pem"), revoked) << "and so it stays for RADIUS";
}

} // namespace
