#pragma once

#include <QString>

// A request that failed at the HTTP proxy it went through, not at the service: what the proxy did and
// which proxy it was ("host:port", an IPv6 host in brackets).
struct ProxyFault {
    enum class Kind {
        unreachable,            // the proxy refused the connection, could not be found or did not answer
        authenticationRequired, // the proxy asked for other credentials (407)
        tunnelClosed,           // the proxy closed the connection before the tunnel was open
    };

    Kind kind;
    QString proxy;

    bool operator==(const ProxyFault&) const = default;
};
