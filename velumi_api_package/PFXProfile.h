#pragma once

#include "velumi_api_package/Profile.h"

#include <QString>
#include <nlohmann/json.hpp>

// This device's profile with its PKCS#12 bundle, as stored under "user-profile".
struct PFXProfile : Profile {
    QString data;     // Base64 of the PKCS#12 bundle with the device's private key and certificate
    QString identity; // EAP identity
    QString radiusCN; // RADIUS server name
    QString radiusCA; // PEM of the RADIUS server's CA certificate
    QString password; // the bundle's password: empty, or the legacy bundle password after a migration

    // The "user-profile" record: every member required with its type, dates as ISO 8601 texts.
    // Throws FormatError (which never quotes the record) otherwise.
    static PFXProfile fromJson(const nlohmann::ordered_json& json);
    // "data", "identity", "radiusCN", "radiusCA", "serial", "name", "creationTime",
    // "expirationTime", "authable", "lastLogin", "deviceType", "owner", "password", in this order.
    nlohmann::ordered_json toJson() const;

    bool operator==(const PFXProfile&) const = default;
};
