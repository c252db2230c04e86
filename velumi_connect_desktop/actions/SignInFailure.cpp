/*
 * Sorts the exception that ended a sign-in into a SignInFailureKind and turns that kind into the
 * text for the user. Control goes one way: signInFailureKindOf looks at the exception's type and,
 * for some types, at its code, and signInFailureMessage sees just the resulting kind and an
 * optional proxy fault. The exception's own text therefore cannot reach the user through these
 * functions. They share no state, so a new kind needs a branch in both.
 */
#include "velumi_connect_desktop/actions/SignInFailure.h"

#include "platform/ExternalBrowserSignIn.h"
#include "platform/PlatformException.h"
#include "platform/StateError.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/SignInRefusedError.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_connect_desktop/actions/KeyringFailure.h"
#include "velumi_connect_desktop/actions/ProfileInstallStatus.h"

#include <QCoreApplication>

// The keyring is asked about first because its failures can be PlatformExceptions too: in the
// handlers below they would match neither code and end up as other.
SignInFailureKind signInFailureKindOf(const std::exception_ptr& failure) {
    if (isKeyringFailure(failure)) {
        return SignInFailureKind::keyring;
    }
    try {
        // Rethrowing lets the handlers pick by type. The pointer must hold an exception, since
        // std::rethrow_exception has no defined behaviour for a null one.
        std::rethrow_exception(failure);
    } catch (const PlatformException& error) {
        if (error.code() == PlatformException::canceled) {
            return SignInFailureKind::canceled;
        }
        // A PlatformException with neither of these two codes leaves the handler without returning
        // and reaches the final return as other.
        if (error.code() == ExternalBrowserSignIn::timedOutCode) {
            return SignInFailureKind::browserTimedOut;
        }
    } catch (const StateError&) {
        return SignInFailureKind::missingComponent;
    } catch (const SignInRefusedError& error) {
        // The comparison is exact and case-sensitive: "access_denied" gives denied, while for
        // example "server_error" gives serviceRefused.
        return error.error() == QLatin1String("access_denied") ? SignInFailureKind::denied
                                                               : SignInFailureKind::serviceRefused;
    } catch (const PlainException&) {
        return SignInFailureKind::invalidAnswer;
    } catch (const FormatError&) {
        return SignInFailureKind::invalidAnswer;
    } catch (const HttpTransportError&) {
        return SignInFailureKind::noConnection;
    } catch (...) {
    }
    // Reached by unknown exception types and by PlatformExceptions whose code has no kind of its
    // own.
    return SignInFailureKind::other;
}

// The switch has no default, so a compiler can warn when a new kind is left out. Just other breaks
// out to the general text at the end; proxyFault matters for noConnection alone.
QString signInFailureMessage(SignInFailureKind kind, const std::optional<ProxyFault>& proxyFault) {
    switch (kind) {
    case SignInFailureKind::canceled:
        return {};
    case SignInFailureKind::denied:
        return QCoreApplication::translate(
            "SignInFailure", "The sign-in was cancelled at your institution. Try again, or contact "
                             "your institution's helpdesk if it keeps happening.");
    case SignInFailureKind::serviceRefused:
        return QCoreApplication::translate(
            "SignInFailure", "The sign-in service refused the sign-in. Try again later, or contact "
                             "your institution's helpdesk if it keeps happening.");
    case SignInFailureKind::invalidAnswer:
        return QCoreApplication::translate("SignInFailure",
                                           "The sign-in could not be completed because the sign-in service "
                                           "answered unexpectedly. Please try again.");
    case SignInFailureKind::browserTimedOut:
        // The 10 minutes are part of the source text, so another time limit means changing this
        // sentence and its translations.
        return QCoreApplication::translate(
            "SignInFailure", "The sign-in in the web browser was not completed within 10 minutes. "
                             "Please sign in again.");
    case SignInFailureKind::missingComponent:
        // The context here is LandingPage, not SignInFailure. Translations are looked up by
        // context and source text together, so changing either one loses the translated message.
        return QCoreApplication::translate(
            "LandingPage",
            "We were unable to start the authentication process because a dependency is missing. "
            "Please make sure all dependencies are installed during the installation or install "
            "them manually");
    case SignInFailureKind::noConnection:
        return profileInstallMessage(ProfileInstallStatus::errorNoConnection, proxyFault);
    case SignInFailureKind::keyring:
        return keyringFailureMessage();
    case SignInFailureKind::other:
        break;
    }
    return QCoreApplication::translate("SignInFailure", "The sign-in failed. Please try again.");
}
