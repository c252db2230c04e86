#include "velumi_api_package/AccountStatus.h"

#include "velumi_api_package/Api.h"
#include "velumi_api_package/ServiceAnswers.h"
#include "velumi_api_package/ServiceUrl.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_api_package/src/JsonFields.h"

AccountStatus AccountStatus::fromJson(const nlohmann::ordered_json& json) {
    return {jsonfields::requireBool(json, "data", QStringLiteral("AccountStatus"))};
}

QCoro::Task<AccountStatus> AccountStatus::getUserAccountStatus(Api& api) {
    const QUrl url = serviceUrl(api.apiUri(), QStringLiteral("/api/user/status"));
    const HttpResponse response = co_await api.get(url);
    if (response.statusCode != 200) {
        throw VelumiApiException(ExceptionType::unknownFailure,
                                 QStringLiteral("getUserAccountStatus status code was not 200"));
    }
    co_return accountStatusFromAnswer(response.body.toUtf8());
}
