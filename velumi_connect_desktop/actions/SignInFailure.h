#pragma once

#include "velumi_api_package/ProxyFault.h"

#include <QString>
#include <exception>
#include <optional>

// What went wrong with a sign-in, as the user is told it.
enum class SignInFailureKind {
    canceled,         // the user closed the sign-in window or pressed Cancel: nothing to tell
    denied,           // refused at the institution ("access_denied")
    serviceRefused,   // another OAuth error of the sign-in service
    invalidAnswer,    // the callback or the token answer is not as it must be (state, code, nonce, tokens)
    browserTimedOut,  // no redirect came back from the web browser in time
    missingComponent, // the sign-in window's browser component is not installed
    noConnection,     // the service (or the proxy) could not be reached
    keyring,          // the keyring could not be used for the tokens
    other,            // anything else
};

// The kind of a failure that the sign-in raised.
SignInFailureKind signInFailureKindOf(const std::exception_ptr& failure);

// What the user is told for a failure of this kind, in the language in effect: what happened and what
// to do, never the technical text (which goes to the log). Empty for canceled. For noConnection, the
// proxy's message when the proxy failed.
QString signInFailureMessage(SignInFailureKind kind,
                             const std::optional<ProxyFault>& proxyFault = std::nullopt);
