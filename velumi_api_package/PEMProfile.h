#pragma once

#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/Profile.h"

#include <QString>

// This device's profile converted to PEM texts, for the Wi-Fi installer and the certificate sign-in.
// It is never stored; it is built again from the stored PFXProfile whenever it is needed. The CA
// certificate is the PFXProfile's radiusCA.
struct PEMProfile : Profile {
    QString clientCert; // "CERTIFICATE" PEM
    QString privateKey; // unencrypted PKCS#8 "PRIVATE KEY" PEM
    QString identity;   // EAP identity
    QString serverName; // RADIUS server name

    // Opens the profile's bundle with its password. Throws FormatError when `data` is not Base64 and
    // CryptoError when the bundle does not open or lacks key or certificate.
    static PEMProfile fromPFXProfile(const PFXProfile& profile);

    bool operator==(const PEMProfile&) const = default;
};
