#include "velumi_connect_desktop/util/CertificateStart.h"

#include "platform/SecretMemory.h"
#include "velumi_api_package/PEMProfile.h"

#include <QSslCertificate>

std::optional<QDateTime> certificateNotBefore(const PFXProfile& profile) {
    try {
        PEMProfile pem = PEMProfile::fromPFXProfile(profile);
        wipeSecret(pem.privateKey); // only the certificate is looked at
        const QSslCertificate certificate(pem.clientCert.toLatin1(), QSsl::Pem);
        if (certificate.isNull() || !certificate.effectiveDate().isValid()) {
            return std::nullopt;
        }
        return certificate.effectiveDate().toUTC();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> startInTheFuture(const PFXProfile& profile, const QDateTime& now) {
    const auto start = certificateNotBefore(profile);
    if (start && *start > now) {
        return start;
    }
    return std::nullopt;
}
