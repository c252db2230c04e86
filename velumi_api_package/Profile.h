#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

// A profile as the service lists it: a client certificate issued to the user for one device.
struct Profile {
    QString serial; // the profile's identifier at the service
    QString name;
    QDateTime creationTime;
    QDateTime expirationTime;
    bool authable = false;
    QDateTime lastLogin;
    QString deviceType;
    QString owner;

    // From the members "serial", "name", "creationTime", "expirationTime" (ISO 8601), "authable",
    // "lastLogin" (ISO 8601), "deviceType", "owner", all required. Throws FormatError otherwise.
    static Profile fromJson(const nlohmann::ordered_json& json);

    bool operator==(const Profile&) const = default;

protected:
    static Profile fromJson(const nlohmann::ordered_json& json, const QString& record);
};
