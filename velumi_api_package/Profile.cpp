/*
 * Reads the members that the profile records share, both for list entries and for the base part of
 * a PFXProfile. The public overload supplies the name "Profile" for error messages, and the
 * protected one takes the caller's.
 */
#include "velumi_api_package/Profile.h"

#include "velumi_api_package/src/JsonFields.h"

Profile Profile::fromJson(const nlohmann::ordered_json& json) {
    return fromJson(json, QStringLiteral("Profile"));
}

Profile Profile::fromJson(const nlohmann::ordered_json& json, const QString& record) {
    using namespace jsonfields;
    // Filled locally, so a member that fails to read throws before a caller sees a half-read
    // profile.
    Profile profile;
    profile.serial = requireString(json, "serial", record);
    profile.name = requireString(json, "name", record);
    profile.creationTime = requireDateTime(json, "creationTime", record);
    profile.expirationTime = requireDateTime(json, "expirationTime", record);
    profile.authable = requireBool(json, "authable", record);
    profile.lastLogin = requireDateTime(json, "lastLogin", record);
    profile.deviceType = requireString(json, "deviceType", record);
    profile.owner = requireString(json, "owner", record);
    return profile;
}
