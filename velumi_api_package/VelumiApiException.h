#pragma once

#include "velumi_api_package/ApiErrorResult.h"
#include "velumi_api_package/ExceptionType.h"

#include <QString>
#include <optional>
#include <stdexcept>

// A classified failure of a request to the service. Its text form is
// "VelumiApiException with type: ExceptionType.<type> and description: <description>".
class VelumiApiException : public std::runtime_error {
public:
    VelumiApiException(ExceptionType type, const QString& description,
                       std::optional<ApiErrorResult> errorResult = std::nullopt);

    ExceptionType type() const { return m_type; }
    const QString& description() const { return m_description; }
    // Present for clientFailure only.
    const std::optional<ApiErrorResult>& errorResult() const { return m_errorResult; }

    static QString textForm(ExceptionType type, const QString& description);

private:
    ExceptionType m_type;
    QString m_description;
    std::optional<ApiErrorResult> m_errorResult;
};
