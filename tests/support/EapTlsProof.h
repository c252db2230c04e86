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

// Checks the eduroam connection and authenticates with it. `extra`: "--save DIR" keeps a copy for
// eapTlsReplay; the overrides of eap-tls-proof for cases that must fail.
inline EapTlsProofResult eapTlsCheck(const devservice::DevService& service, const QStringList& extra = {}) {
    return runEapTlsProof(QStringList{QStringLiteral("check"), QStringLiteral("--radius-dir"),
                                      QString::fromStdString(service.radiusDir().string()),
                                      QStringLiteral("--radius-name"),
                                      QString::fromUtf8(devservice::demo::radiusServerName)} +
                          extra);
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
