#pragma once

#include "velumi_api_package/ApiErrorSubId.h"

#include <QString>
#include <nlohmann/json.hpp>

// The error body of a 4xx answer of the service.
struct ApiErrorResult {
    QString result;
    qint64 code = 0;
    QString error;
    QString errorDescription;
    QString requestId;
    ApiErrorSubId errorSubId = ApiErrorSubId::unknown;

    // From the decoded body: "result", "code" (integer), "error", "error_description", "request_id"
    // are required, "error_sub_id" is a string, null or missing. Throws FormatError otherwise.
    static ApiErrorResult fromJson(const nlohmann::ordered_json& json);

    // One line for logs: every field with its value.
    QString toString() const;

    bool operator==(const ApiErrorResult&) const = default;
};
