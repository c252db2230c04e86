#pragma once

#include "platform/SecretMemory.h"
#include "velumi_api_package/Profile.h"

#include <QString>
#include <nlohmann/json.hpp>

// This device's profile with its PKCS#12 bundle, as stored under "user-profile".
struct PFXProfile : Profile {
    SecretBuffer data;     // Base64 of the PKCS#12 bundle with the device's private key and certificate
    QString identity;      // EAP identity
    QString radiusCN;      // RADIUS server name
    QString radiusCA;      // PEM of the RADIUS server's CA certificate
    SecretBuffer password; // the bundle's password (UTF-8): empty, or the legacy bundle password

    // The bundle's bytes decoded from `data`, or nothing when it is not Base64. The caller wipes them
    // (wipeSecret) when done.
    std::optional<QByteArray> bundleBytes() const;

    // The "user-profile" record: every member required with its type, dates as ISO 8601 texts.
    // Throws FormatError (which never quotes the record) otherwise.
    static PFXProfile fromJson(const nlohmann::ordered_json& json);
    // "data", "identity", "radiusCN", "radiusCA", "serial", "name", "creationTime",
    // "expirationTime", "authable", "lastLogin", "deviceType", "owner", "password", in this order.
    nlohmann::ordered_json toJson() const;
    // The same record as JSON text, made without leaving copies of the bundle behind.
    SecretBuffer toSecretJson() const;

    // POST "/api/profile/" + the name (UTF-8, percent-encoded as one path segment, so that no
    // character of it adds a segment) with {"format":"pkcs12","deviceType":"Linux","allowAuth":true,
    // "sendRadiusCA":true}. On 200 the new profile (its bundle unopened, its CA bundle's certificate as
    // radiusCA, empty password) is stored under "user-profile" before it is given. Other statuses go
    // by the status rule with the label "requestProfile (PFX)"; a 200 body without the members throws
    // FormatError, a CA bundle that cannot be read CryptoError; nothing is stored then.
    static QCoro::Task<PFXProfile> requestProfile(Api& api, QString name);

    // Profile::setName, then the record with its new name is stored under "user-profile".
    QCoro::Task<> setName(Api& api, QString name) override;
    // Profile::revoke, then "user-profile" and "cert" are removed from the keyring. A failed
    // revocation removes nothing.
    QCoro::Task<> revoke(Api& api) override;

    // GET "/api/profile/<serial>": on 200 takes "name" and "lastLogin" from the answer's "data" and
    // stores the record under "user-profile"; any other status changes nothing and raises nothing.
    QCoro::Task<> update(Api& api);

    bool operator==(const PFXProfile&) const = default;
};
