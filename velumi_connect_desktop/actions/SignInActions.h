#pragma once

#include "velumi_connect_desktop/actions/SignInFailure.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>

class Api;
class SignInWindow;

// The two windows a web sign-in can open. The App owns them (the embedded one is built on first use)
// and hands them to each sign-in.
class SignInWindows {
public:
    // The window with the embedded web view (the Login button).
    virtual SignInWindow& embeddedSignInWindow() = 0;
    // The user's own web browser ("Sign in with your web browser").
    virtual SignInWindow& browserSignInWindow() = 0;

protected:
    ~SignInWindows() = default;
};

// The login screen's actions: the restore of the stored session and the web sign-in. Both complete with
// their outcome and never throw; every failure of the sign-in is logged once with its technical text
// (ERROR with its stack trace, a closed window at INFO), which the user is never shown.
class SignInActions {
public:
    enum class RestoreOutcome {
        restored,      // the client holds a usable access token
        signInNeeded,  // nothing usable is stored: the user signs in on the web
        keyringFailed, // the keyring could not be used (locked, no Secret Service)
        noConnection,  // the service could not be reached
        failed,        // anything else (a second restore in the process, a broken record, ...)
    };

    enum class Method {
        embedded, // the Login button
        browser,  // "Sign in with your web browser"
    };

    struct SignInOutcome {
        bool signedIn = false; // the tokens are stored
        // When not signed in: what went wrong, and the proxy's part in a connection failure.
        SignInFailureKind failure = SignInFailureKind::other;
        std::optional<ProxyFault> proxyFault;
        // When not signed in: false when the user is told nothing (a closed window or cancelled wait,
        // a platform error of the window other than the browser's time limit).
        bool toTell = true;
    };

    struct Restore {
        RestoreOutcome outcome = RestoreOutcome::failed;
        std::exception_ptr error;             // the failure, when there was one
        std::optional<ProxyFault> proxyFault; // noConnection: the proxy's part, if it had one
    };

    explicit SignInActions(Api& api);

    // Api::init with the service's addresses, once per process. A failure is not logged here but
    // handed to the login screen, which logs it while it is shown (as "Error in landing page
    // snapshot").
    QCoro::Task<Restore> restore(QUrl apiUri, QUrl authUri);
    // The web sign-in in the window of `method` (taken from `windows` when the sign-in starts).
    QCoro::Task<SignInOutcome> signIn(SignInWindows& windows, Method method);

private:
    Api& m_api;
};
