#pragma once

#include "velumi_api_package/ApiErrorResult.h"
#include "velumi_api_package/ExceptionType.h"
#include "velumi_api_package/ProxyFault.h"

#include <QString>
#include <optional>
#include <stdexcept>

// A classified failure of a request to the service. Its text form is
// "VelumiApiException with type: ExceptionType.<type> and description: <description>".
class VelumiApiException : public std::runtime_error {
public:
    VelumiApiException(ExceptionType type, const QString& description,
                       std::optional<ApiErrorResult> errorResult = std::nullopt,
                       std::optional<ProxyFault> proxyFault = std::nullopt);

    ExceptionType type() const { return m_type; }
    const QString& description() const { return m_description; }
    // Present for clientFailure only.
    const std::optional<ApiErrorResult>& errorResult() const { return m_errorResult; }
    // For an internetFailure at the HTTP proxy: what the proxy did. Not part of the text form.
    const std::optional<ProxyFault>& proxyFault() const { return m_proxyFault; }

    static QString textForm(ExceptionType type, const QString& description);

private:
    ExceptionType m_type;
    QString m_description;
    std::optional<ApiErrorResult> m_errorResult;
    std::optional<ProxyFault> m_proxyFault;
};
