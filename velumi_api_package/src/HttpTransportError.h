#pragma once

#include "velumi_api_package/ProxyFault.h"

#include <QString>
#include <optional>
#include <stdexcept>

// The HTTP client could not carry out a request: no connection, name not resolved, connection
// closed, TLS verification failed, proxy refused. The message is the HTTP client's own; a failure at
// the HTTP proxy of the request also says so in proxyFault().
class HttpTransportError : public std::runtime_error {
public:
    explicit HttpTransportError(const QString& message, std::optional<ProxyFault> proxyFault = std::nullopt)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_proxyFault(std::move(proxyFault)) {}

    const QString& message() const { return m_message; }
    const std::optional<ProxyFault>& proxyFault() const { return m_proxyFault; }

private:
    QString m_message;
    std::optional<ProxyFault> m_proxyFault;
};
