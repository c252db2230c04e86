#pragma once

#include <QCoroTask>
#include <nlohmann/json.hpp>

class Api;

// Whether the user's account at the service is restricted.
struct AccountStatus {
    bool restricted = false;

    // From the decoded answer, whose member "data" must be a boolean. Throws FormatError otherwise.
    static AccountStatus fromJson(const nlohmann::ordered_json& json);

    // GET "/api/user/status". Any status other than 200 throws VelumiApiException unknownFailure
    // "getUserAccountStatus status code was not 200"; a 200 body that cannot be read throws
    // FormatError. Transport and token failures as for every authorised request.
    static QCoro::Task<AccountStatus> getUserAccountStatus(Api& api);

    bool operator==(const AccountStatus&) const = default;
};
