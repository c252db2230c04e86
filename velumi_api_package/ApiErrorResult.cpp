/*
 * Turns a service error body into a typed value and that value into a log line; the first member
 * that fails to decode throws, so callers never receive a half-filled result.
 */
#include "velumi_api_package/ApiErrorResult.h"

#include "velumi_api_package/src/JsonFields.h"

ApiErrorResult ApiErrorResult::fromJson(const nlohmann::ordered_json& json) {
    using namespace jsonfields;
    const QString record = QStringLiteral("ApiErrorResult");
    ApiErrorResult value;
    value.result = requireString(json, "result", record);
    value.code = requireInteger(json, "code", record);
    value.error = requireString(json, "error", record);
    value.errorDescription = requireString(json, "error_description", record);
    value.requestId = requireString(json, "request_id", record);
    // Null, missing and unfamiliar texts end as unknown instead of failing the record.
    value.errorSubId = apiErrorSubIdFromText(optionalString(json, "error_sub_id", record));
    return value;
}

QString ApiErrorResult::toString() const {
    // Places fill in ascending order, so arguments must follow the numbering; the leading :: is
    // needed because this member hides the free toString.
    return QStringLiteral(
               "ApiErrorResult(result: %1, code: %2, error: %3, errorDescription: %4, requestId: %5, "
               "errorSubId: %6)")
        .arg(result)
        .arg(code)
        .arg(error, errorDescription, requestId, ::toString(errorSubId));
}
