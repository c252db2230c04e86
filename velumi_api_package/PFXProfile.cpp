/*
 * Converts the device profile between its typed form and the stored JSON record, and decodes its
 * bundle. Writing a record goes through toSecretJson, which builds on toJson, while fromJson reads
 * the same member names back, so a member added to one side must be added to the other.
 */
#include "velumi_api_package/PFXProfile.h"

#include "velumi_api_package/src/JsonFields.h"

PFXProfile PFXProfile::fromJson(const nlohmann::ordered_json& json) {
    using namespace jsonfields;
    const QString record = QStringLiteral("PFXProfile");
    PFXProfile profile;
    // The record name is passed on so that errors in the shared members also name "PFXProfile".
    static_cast<Profile&>(profile) = Profile::fromJson(json, record);
    profile.data = requireSecret(json, "data", record);
    profile.identity = requireString(json, "identity", record);
    profile.radiusCN = requireString(json, "radiusCN", record);
    profile.radiusCA = requireString(json, "radiusCA", record);
    profile.password = requireSecret(json, "password", record);
    return profile;
}

nlohmann::ordered_json PFXProfile::toJson() const {
    using jsonfields::formatIsoDateTime;
    using jsonfields::toUtf8;
    // Thirteen is the number of members set below; keep it in step with them.
    nlohmann::ordered_json json = jsonfields::objectWithRoom(13);
    json["data"] = std::string(data.view().data(), data.size());
    json["identity"] = toUtf8(identity);
    json["radiusCN"] = toUtf8(radiusCN);
    json["radiusCA"] = toUtf8(radiusCA);
    json["serial"] = toUtf8(serial);
    json["name"] = toUtf8(name);
    json["creationTime"] = toUtf8(formatIsoDateTime(creationTime));
    json["expirationTime"] = toUtf8(formatIsoDateTime(expirationTime));
    json["authable"] = authable;
    json["lastLogin"] = toUtf8(formatIsoDateTime(lastLogin));
    json["deviceType"] = toUtf8(deviceType);
    json["owner"] = toUtf8(owner);
    json["password"] = std::string(password.view().data(), password.size());
    return json;
}

SecretBuffer PFXProfile::toSecretJson() const {
    auto json = toJson();
    SecretBuffer text = jsonfields::dumpSecret(json);
    // The tree still holds the bundle and password as plain strings, so it is wiped, but only
    // after the dump has read it.
    jsonfields::wipeStrings(json);
    return text;
}

std::optional<QByteArray> PFXProfile::bundleBytes() const {
    // This wraps the bytes of `data` without copying them, which keeps the secret in one place.
    const QByteArray text = QByteArray::fromRawData(data.view().data(), data.view().size());
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(*decoded);
}
