#pragma once

#include "velumi_api_package/ProxyFault.h"

#include <QString>
#include <exception>
#include <optional>

// What the HTTP proxy did when `failure` is a connection failure at the proxy (an HttpTransportError or
// a VelumiApiException internetFailure that says so); nothing for any other failure.
std::optional<ProxyFault> proxyFaultOf(const std::exception_ptr& failure);

// The message for a failure at the proxy, in the language in effect: it names the proxy and sends the
// user to the proxy settings.
QString proxyFaultMessage(const ProxyFault& fault);

// The message of a screen for a connection failure: the proxy's message when the failure was the
// proxy's, else the screen's own `otherwise`.
QString connectionFailureMessage(const std::optional<ProxyFault>& fault, const QString& otherwise);
