/*
 * Converts the proxy settings to and from their stored JSON record. Storing uses toSecretJson,
 * which wipes the intermediate tree that toJson fills with the plain password.
 */
#include "velumi_api_package/ProxyConfig.h"

#include "velumi_api_package/src/JsonFields.h"

ProxyConfig ProxyConfig::fromJson(const nlohmann::ordered_json& json) {
    using namespace jsonfields;
    const QString record = QStringLiteral("ProxyConfig");
    ProxyConfig config;
    config.address = requireString(json, "address", record);
    config.port = requireString(json, "port", record);
    config.username = optionalString(json, "username", record);
    config.password = optionalSecret(json, "password", record);
    return config;
}

nlohmann::ordered_json ProxyConfig::toJson() const {
    using jsonfields::toUtf8;
    // An absent text is written as null and a present but empty one as "", so the two stay
    // distinct when read back.
    const auto optional = [](const std::optional<QString>& text) {
        return text ? nlohmann::ordered_json(toUtf8(*text)) : nlohmann::ordered_json(nullptr);
    };
    // Four members follow; the count has to change with them.
    nlohmann::ordered_json json = jsonfields::objectWithRoom(4);
    json["address"] = toUtf8(address);
    json["port"] = toUtf8(port);
    json["username"] = optional(username);
    json["password"] = password
                           ? nlohmann::ordered_json(std::string(password->view().data(), password->size()))
                           : nlohmann::ordered_json(nullptr);
    return json;
}

SecretBuffer ProxyConfig::toSecretJson() const {
    auto json = toJson();
    SecretBuffer text = jsonfields::dumpSecret(json);
    // Wiping has to follow the dump, which still needs the strings.
    jsonfields::wipeStrings(json);
    return text;
}
