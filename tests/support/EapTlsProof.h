#pragma once

// The EAP-TLS proof (radius/eap-tls-proof) from a test: reads the eduroam connection back from the
// NetworkManager on the test's system bus, checks its server validation and authenticates with
// exactly what the daemon holds (eapol_test) against FreeRADIUS, which runs from the RADIUS files of
// the local provisioning service. Run the test with REAL_NM; link it with velumi_dev_service.
//
//   EXPECT_TRUE(test::eapTlsCheck(dev.service()).accepted());

#include "dev_service/DemoAccount.h"
#include "dev_service/DevService.h"

#include <QProcess>
#include <QStringList>
#include <ostream>
#include <string>

namespace test {

struct EapTlsProofResult {
    // 0 Access-Accept (or, for eduroamAbsent, nothing there), 1 the authentication failed, 2 the
    // connection is missing or fails a check, 3 the RADIUS server did not start, -1 the tool did not run.
    int status = -1;
    std::string output; // never holds the key password

    bool accepted() const { return status == 0; }
    bool rejected() const { return status == 1; }
};

inline std::ostream& operator<<(std::ostream& out, const EapTlsProofResult& result) {
    return out << "eap-tls-proof exit " << result.status << ": " << result.output;
}

inline EapTlsProofResult runEapTlsProof(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(qEnvironmentVariable("VELUMI_SOURCE_DIR") +
                      QStringLiteral("/tests/support/radius/eap-tls-proof"),
                  arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, "did not finish: " + process.readAll().toStdString()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

// How the supplicant gets the connection's files and what the RADIUS server sends.
struct SupplicantSetUp {
    // By path, as NetworkManager up to 1.52.1 (Debian 12's 1.42) passes them; or as blobs of the files'
    // bytes read as the connection's user, as 1.52.2, 1.54.3, 1.56.0 and later pass a private
    // connection's files (wpa_supplicant 2.10 and 2.11 then read only a CA blob's first certificate).
    enum class Files { paths, blobs } files = Files::paths;
    // The RADIUS server sends its certificate alone (the supplicant's CA file must then hold the whole
    // chain), or followed by its intermediate, as most RADIUS servers do.
    bool serverSendsChain = false;

    const char* name() const {
        if (files == Files::paths) {
            return serverSendsChain ? "paths, server sends its chain" : "paths, server sends its certificate";
        }
        return serverSendsChain ? "blobs, server sends its chain" : "blobs, server sends its certificate";
    }
    QStringList arguments() const {
        QStringList list{QStringLiteral("--mode"),
                         files == Files::paths ? QStringLiteral("path") : QStringLiteral("blob")};
        if (serverSendsChain) {
            list << QStringLiteral("--server-chain");
        }
        return list;
    }
};

// The two ways NetworkManager releases in use hand the files over, each with the RADIUS server that
// the connection must work with there: by path with a server that sends its certificate alone (so
// the CA file must hold the whole chain), and as blobs with a server that sends its chain (a
// supplicant that reads one CA certificate from a blob trusts only the root).
inline const SupplicantSetUp byPath{SupplicantSetUp::Files::paths, false};
inline const SupplicantSetUp asBlobs{SupplicantSetUp::Files::blobs, true};

// Checks the eduroam connection and authenticates with it. `extra`: "--save DIR" keeps a copy for
// eapTlsReplay; the overrides of eap-tls-proof for cases that must fail.
inline EapTlsProofResult eapTlsCheck(const devservice::DevService& service, const QStringList& extra = {},
                                     const SupplicantSetUp& setUp = byPath) {
    return runEapTlsProof(QStringList{QStringLiteral("check"), QStringLiteral("--radius-dir"),
                                      QString::fromStdString(service.radiusDir().string()),
                                      QStringLiteral("--radius-name"),
                                      QString::fromUtf8(devservice::demo::radiusServerName)} +
                          setUp.arguments() + extra);
}

// Authenticates again with what "--save DIR" kept, e.g. after the profile was revoked.
inline EapTlsProofResult eapTlsReplay(const devservice::DevService& service, const QString& saved) {
    return runEapTlsProof({QStringLiteral("replay"), QStringLiteral("--radius-dir"),
                           QString::fromStdString(service.radiusDir().string()), saved});
}

// Succeeds when NetworkManager holds nothing named or for the SSID "eduroam".
inline EapTlsProofResult eduroamAbsent() {
    return runEapTlsProof({QStringLiteral("absent")});
}

} // namespace test
