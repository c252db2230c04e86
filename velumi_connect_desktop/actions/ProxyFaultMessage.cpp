/*
 * Finds out whether a failed request broke at the HTTP proxy and words that for the user.
 * proxyFaultOf takes the fault out of the exception, and connectionFailureMessage later chooses
 * between the sentence of proxyFaultMessage and the caller's own text.
 */
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"

#include "velumi_api_package/VelumiApiException.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_connect_desktop/actions/FailureKind.h"

#include <QCoreApplication>

// The first type that matches decides, even when its proxyFault() is empty: a connection failure
// that was not the proxy's gives nothing, just like an unrelated exception.
std::optional<ProxyFault> proxyFaultOf(const std::exception_ptr& failure) {
    if (const auto error = failureAs<HttpTransportError>(failure)) {
        return error->proxyFault();
    }
    if (const auto error = failureAs<VelumiApiException>(failure)) {
        return error->proxyFault();
    }
    return std::nullopt;
}

QString proxyFaultMessage(const ProxyFault& fault) {
    switch (fault.kind) {
    case ProxyFault::Kind::unreachable:
        // The proxy is filled in after the translation, so the lookup uses the fixed text with %1
        // and a translation may place the name where its grammar needs it.
        return QCoreApplication::translate("ProxyFault",
                                           "The proxy server %1 could not be reached. Check the "
                                           "proxy settings.")
            .arg(fault.proxy);
    case ProxyFault::Kind::authenticationRequired:
        return QCoreApplication::translate("ProxyFault",
                                           "The proxy server %1 did not accept the user name and "
                                           "password. Check the proxy settings.")
            .arg(fault.proxy);
    // Shares the return after the switch, so that each path through the function yields a message.
    case ProxyFault::Kind::tunnelClosed:
        break;
    }
    return QCoreApplication::translate("ProxyFault",
                                       "The proxy server %1 closed the connection. Check the proxy settings.")
        .arg(fault.proxy);
}

QString connectionFailureMessage(const std::optional<ProxyFault>& fault, const QString& otherwise) {
    return fault ? proxyFaultMessage(*fault) : otherwise;
}
