#pragma once

#include <QString>

// What is wrong with one proxy field, if anything.
enum class ProxyFieldError {
    none,
    addressRequired,  // proxy on, address empty or only blanks
    addressScheme,    // the address starts with a scheme such as "http://"
    addressPort,      // the address ends in ":" and a port, which has a field of its own
    addressUserInfo,  // the address holds "user@" (the credentials have fields of their own)
    addressInvalid,   // not a host name, an IPv4 address or an IPv6 address in brackets
    portRequired,     // proxy on, port empty
    portInvalid,      // the port holds a character other than 0 to 9 or is not 1 to 65535
    usernameRequired, // proxy on, a password without user name
    passwordRequired, // proxy on, a user name without password
};

struct ProxyFieldErrors {
    ProxyFieldError address = ProxyFieldError::none;
    ProxyFieldError port = ProxyFieldError::none;
    ProxyFieldError username = ProxyFieldError::none;
    ProxyFieldError password = ProxyFieldError::none;

    bool allValid() const {
        return address == ProxyFieldError::none && port == ProxyFieldError::none &&
               username == ProxyFieldError::none && password == ProxyFieldError::none;
    }
    bool operator==(const ProxyFieldErrors&) const = default;
};

// The check of the address field alone: a host name (letters, digits and hyphens in dot-separated
// labels; international names too, checked in their ASCII form), an IPv4 address in dotted decimal or
// an IPv6 address in brackets ("[::1]"). No scheme, path, blanks, user info or port.
ProxyFieldError proxyAddressError(const QString& address);

// The rules of the proxy fields while the proxy is on: the address as above, a port of 1 to 65535 in
// the digits 0 to 9, and user name and password both or neither. With the proxy off the fields are
// disabled and none of them is wrong.
ProxyFieldErrors validateProxyFields(bool proxyOn, const QString& address, const QString& port,
                                     const QString& username, const QString& password);

// The message shown below a field for its error, in the language in effect; empty for none.
QString proxyFieldMessage(ProxyFieldError error);
