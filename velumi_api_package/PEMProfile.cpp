#include "velumi_api_package/PEMProfile.h"

#include "velumi_api_package/Api.h"
#include "velumi_api_package/FormatError.h"

PEMProfile PEMProfile::fromPFXProfile(const PFXProfile& profile) {
    const auto bundle = QByteArray::fromBase64Encoding(
        profile.data.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bundle) {
        throw FormatError(QStringLiteral("The PKCS#12 bundle of the device profile is not valid Base64"));
    }
    auto pem = Api::getPEMFromVelumiPkcs12(*bundle, profile.password);
    PEMProfile converted;
    static_cast<Profile&>(converted) = profile;
    converted.clientCert = std::move(pem.clientCert);
    converted.privateKey = std::move(pem.privateKey);
    converted.identity = profile.identity;
    converted.serverName = profile.radiusCN;
    return converted;
}
