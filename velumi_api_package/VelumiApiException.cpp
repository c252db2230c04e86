/*
 * Composes the exception's what() text once, at construction, and keeps the type, description and
 * optional details for the accessors. textForm is static because the base class is initialised
 * before the exception's own members exist.
 */
#include "velumi_api_package/VelumiApiException.h"

VelumiApiException::VelumiApiException(ExceptionType type, const QString& description,
                                       std::optional<ApiErrorResult> errorResult,
                                       std::optional<ProxyFault> proxyFault)
    : std::runtime_error(textForm(type, description).toStdString())
    , m_type(type)
    , m_description(description)
    , m_errorResult(std::move(errorResult))
    , m_proxyFault(std::move(proxyFault)) {}

QString VelumiApiException::textForm(ExceptionType type, const QString& description) {
    return QStringLiteral("VelumiApiException with type: ") + toString(type) +
           QStringLiteral(" and description: ") + description;
}
