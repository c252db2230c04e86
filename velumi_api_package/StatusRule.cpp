/*
 * Turns an HTTP status into a plain return or a classified exception, so a caller may read the
 * body as a successful answer right after the call.
 */
#include "velumi_api_package/StatusRule.h"

#include "velumi_api_package/ApiErrorResult.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_api_package/src/JsonFields.h"

void applyStatusRule(const HttpResponse& response, const QString& label) {
    if (response.statusCode == 200) {
        return;
    }
    if (response.statusCode >= 400 && response.statusCode <= 499) {
        const auto body =
            jsonfields::parse(response.body.toUtf8(), QStringLiteral("The error answer of ") + label);
        throw VelumiApiException(ExceptionType::clientFailure, label + QStringLiteral(" client failure"),
                                 ApiErrorResult::fromJson(body));
    }
    // A 204 or a 302 ends here just as a 503 does, with the same text.
    throw VelumiApiException(ExceptionType::unknownFailure,
                             label + QStringLiteral(" status code >=500, possible server failure"));
}
