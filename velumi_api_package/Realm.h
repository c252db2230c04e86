#pragma once

#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class Api;

// The settings of the user's home organisation (realm) at the service.
struct Realm {
    QString realmName;
    QString displayName;
    std::optional<QString> logoURI; // nothing when the service sends the empty text
    qint64 maxProfiles = 0;         // the most profiles a user of the realm may hold
    qint64 maxValid = 0;

    // From the answer's "data" object: "realmName", "displayName", "logoURI" texts, "maxProfiles",
    // "maxValid" integers. Throws FormatError otherwise (a null "logoURI" included).
    static Realm fromJson(const nlohmann::ordered_json& data);

    // GET "/api/realm". Any status other than 200 throws VelumiApiException unknownFailure
    // "getRealmSettings status code was not 200" (a 4xx too); a 200 body that cannot be read throws
    // FormatError. Transport and token failures as for every authorised request.
    static QCoro::Task<Realm> getRealmSettings(Api& api);

    bool operator==(const Realm&) const = default;
};
