/*
 * Restores a stored session at start-up and runs an interactive sign-in, turning exceptions from
 * either into values a screen can act on. Both coroutines catch the failure, keep it as an
 * exception_ptr and classify it after the handler. restore() hands the failure back without
 * logging it, while signIn() logs it itself and returns only its kind, a proxy fault if there was
 * one, and whether the user is to be told.
 */
#include "velumi_connect_desktop/actions/SignInActions.h"

#include "my_logger/core/CallerLocation.h"
#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/PlatformException.h"
#include "platform/SignInWindow.h"
#include "platform/StateError.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_connect_desktop/actions/FailureKind.h"
#include "velumi_connect_desktop/actions/KeyringFailure.h"
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"

namespace {

// As a default argument, the caller's location is evaluated at each call of logError, not inside
// it.
void logError(const std::exception_ptr& failure, const QString& text,
              const CallerLocation& caller = CallerLocation::current()) {
    MyLogger::log(failure, text, LogLevel::ERROR, StackTrace::current(), caller);
}

} // namespace

SignInActions::SignInActions(Api& api)
    : m_api(api) {}

QCoro::Task<SignInActions::Restore> SignInActions::restore(QUrl apiUri, QUrl authUri) {
    std::exception_ptr failure;
    try {
        auto init = m_api.init(std::move(apiUri), std::move(authUri));
        const bool restored = co_await std::move(init);
        // A false answer from init is no failure: it means that the user has to sign in, and no
        // exception goes with it.
        co_return Restore{
            restored ? RestoreOutcome::restored : RestoreOutcome::signInNeeded, {}, std::nullopt};
    } catch (...) {
        failure = std::current_exception();
    }
    // The kinds are tested in turn and the first match wins; what is neither a keyring nor a
    // transport failure ends as `failed`. Only a transport failure is asked for a proxy fault.
    if (isKeyringFailure(failure)) {
        co_return Restore{RestoreOutcome::keyringFailed, failure, std::nullopt};
    }
    if (isFailureOf<HttpTransportError>(failure)) {
        co_return Restore{RestoreOutcome::noConnection, failure, proxyFaultOf(failure)};
    }
    co_return Restore{RestoreOutcome::failed, failure, std::nullopt};
}

// `windows` is a reference, so it must stay alive until the returned task has finished.
QCoro::Task<SignInActions::SignInOutcome> SignInActions::signIn(SignInWindows& windows, Method method) {
    Api& api = m_api;
    std::exception_ptr failure;
    try {
        // Fetched inside the try, so an exception from opening either window becomes a
        // SignInOutcome as well.
        SignInWindow& window =
            method == Method::browser ? windows.browserSignInWindow() : windows.embeddedSignInWindow();
        auto signIn = api.authenticateUser(window);
        co_await std::move(signIn);
        SignInOutcome signedIn;
        signedIn.signedIn = true;
        co_return signedIn;
    } catch (...) {
        failure = std::current_exception();
    }

    const SignInFailureKind kind = signInFailureKindOf(failure);
    // `toTell` starts as true for everything but a cancellation, and only the PlatformException
    // branch below may withdraw it. So the kind `other` is not told when it came from a
    // PlatformException, but is told when it came from another exception type.
    SignInOutcome outcome{false, kind, proxyFaultOf(failure), kind != SignInFailureKind::canceled};
    try {
        // Rethrown only to choose the log entry by type; the catch-all at the end keeps it from
        // leaving the coroutine.
        std::rethrow_exception(failure);
    } catch (const PlatformException&) {
        // A cancellation is the user's choice, so it is logged as information and without a stack
        // trace.
        if (kind == SignInFailureKind::canceled) {
            MyLogger::info(QStringLiteral("User canceled the login process"));
        } else {
            logError(failure, QStringLiteral("PlatformException during login"));
            // Of the window's own failures only these are told: the rest were the window's to show.
            outcome.toTell = kind != SignInFailureKind::other;
        }
    } catch (const StateError&) {
        logError(failure, QStringLiteral("StateError during login"));
    } catch (...) {
        logError(failure, QStringLiteral("Error during login"));
    }
    co_return outcome;
}
