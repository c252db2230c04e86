#include "velumi_connect_desktop/util/CertificateStart.h"

#include "platform/SecretMemory.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PFXProfile.h"

#include <QSslCertificate>

std::optional<QDateTime> certificateNotBefore(const PFXProfile& profile) {
    try {
        // Only the certificate is read out of the bundle: this runs with every load of the home page,
        // which must not leave copies of the private key behind.
        auto bundle = profile.bundleBytes();
        if (!bundle) {
            return std::nullopt;
        }
        const WipeOnExit wipeBundle(*bundle);
        QString password = profile.password.toText();
        const WipeOnExit wipePassword(password);
        const QString pem = Api::getCertificateFromVelumiPkcs12(*bundle, password);
        const QSslCertificate certificate(pem.toLatin1(), QSsl::Pem);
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
