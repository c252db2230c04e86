/*
 * Opens the PKCS#12 bundle of a stored profile and gathers the resulting PEM texts with the
 * profile's own fields.
 */
#include "velumi_api_package/PEMProfile.h"

#include "platform/SecretMemory.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/FormatError.h"

PEMProfile PEMProfile::fromPFXProfile(const PFXProfile& profile) {
    auto bundle = profile.bundleBytes();
    if (!bundle) {
        throw FormatError(QStringLiteral("The PKCS#12 bundle of the device profile is not valid Base64"));
    }
    // Both guards also run when opening the bundle throws, so neither the bytes nor the password
    // text outlive a failure.
    const WipeOnExit wipeBundle(*bundle);
    QString password = profile.password.toText();
    const WipeOnExit wipePassword(password);
    auto pem = Api::getPEMFromVelumiPkcs12(*bundle, password);
    PEMProfile converted;
    // Assigning through the base copies just the Profile members; the others are set one by one.
    static_cast<Profile&>(converted) = profile;
    converted.clientCert = std::move(pem.clientCert);
    converted.privateKey = std::move(pem.privateKey);
    converted.identity = profile.identity;
    converted.serverName = profile.radiusCN;
    return converted;
}
