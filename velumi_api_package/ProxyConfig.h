#pragma once

#include "platform/SecretMemory.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The user's HTTP proxy, stored as JSON under "proxy-config". User name and password are both
// present or both absent.
struct ProxyConfig {
    QString address;
    QString port; // decimal digits
    std::optional<QString> username;
    std::optional<SecretBuffer> password; // UTF-8

    // Requires "address" and "port" as strings; "username" and "password" may be strings, null or
    // missing. Throws FormatError (without the record's content) otherwise.
    static ProxyConfig fromJson(const nlohmann::ordered_json& json);
    // {"address":..., "port":..., "username":... or null, "password":... or null}, in this order.
    nlohmann::ordered_json toJson() const;
    // The same record as JSON text, made without leaving copies of the password behind.
    SecretBuffer toSecretJson() const;

    bool operator==(const ProxyConfig&) const = default;
};
