/*
 * Turns the failures of requesting, installing and revoking a profile into a ProfileInstallStatus,
 * and a status into text. Service errors enter through profileInstallFailureFor and the Wi-Fi
 * installer's exceptions through wifiInstallFailureStatus; the resulting status then goes to
 * profileInstallMessage or revokeFailureMessage for the sentence on the screen, or to toString for
 * its name. The functions share no state, and a failure that fits no case ends as errorUnknown.
 */
#include "velumi_connect_desktop/actions/ProfileInstallStatus.h"

#include "platform/PlatformException.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/actions/KeyringFailure.h"
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"
#include "velumi_wifi/WifiModule.h"

#include <QCoreApplication>

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a status is added.
QString memberName(ProfileInstallStatus status) {
    switch (status) {
    case ProfileInstallStatus::ok:
        return QStringLiteral("ok");
    case ProfileInstallStatus::errorRestricted:
        return QStringLiteral("errorRestricted");
    case ProfileInstallStatus::errorLimited:
        return QStringLiteral("errorLimited");
    case ProfileInstallStatus::errorNoConnection:
        return QStringLiteral("errorNoConnection");
    case ProfileInstallStatus::errorNoSession:
        return QStringLiteral("errorNoSession");
    case ProfileInstallStatus::errorUnknown:
        return QStringLiteral("errorUnknown");
    case ProfileInstallStatus::errorKeyring:
        return QStringLiteral("errorKeyring");
    case ProfileInstallStatus::errorNetworkManagerTooOld:
        return QStringLiteral("errorNetworkManagerTooOld");
    case ProfileInstallStatus::errorRadiusCaUnusable:
        return QStringLiteral("errorRadiusCaUnusable");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; without this
    // return the function would then end without a value, which is undefined behaviour.
    return QStringLiteral("errorUnknown");
}

QString toString(ProfileInstallStatus status) {
    return QStringLiteral("ProfileInstallStatus.") + memberName(status);
}

// Only errorNoConnection looks at `proxyFault`; the other statuses ignore it. The translation is
// looked up at each call, so a string the caller keeps does not follow a later change of language.
QString profileInstallMessage(ProfileInstallStatus status, const std::optional<ProxyFault>& proxyFault) {
    switch (status) {
    case ProfileInstallStatus::ok:
        return {};
    case ProfileInstallStatus::errorRestricted:
        return QCoreApplication::translate(
            "ProfileInstallStatus", "Your account is restricted and can't generate new Profiles. Please "
                                    "contact your institutions admin for more info.");
    case ProfileInstallStatus::errorLimited:
        return QCoreApplication::translate(
            "ProfileInstallStatus",
            "You have exceeded the maximum amount of profiles allowed for your account.");
    case ProfileInstallStatus::errorNoConnection:
        // The general sentence is translated before the call and serves as the fallback: it is
        // returned when `proxyFault` is empty and dropped when the proxy's message takes its
        // place.
        return connectionFailureMessage(
            proxyFault, QCoreApplication::translate(
                            "ProfileInstallStatus",
                            "Connection to the server failed. Please check your internet connection."));
    case ProfileInstallStatus::errorNoSession:
        return QCoreApplication::translate("ProfileInstallStatus",
                                           "Your session expired please reauthenticate and try again.");
    case ProfileInstallStatus::errorKeyring:
        return keyringFailureMessage();
    case ProfileInstallStatus::errorNetworkManagerTooOld:
        return QCoreApplication::translate("ProfileInstallStatus",
                                           "NetworkManager on this computer is too old to check the name of "
                                           "the eduroam server. Please update your system and try again.");
    case ProfileInstallStatus::errorRadiusCaUnusable:
        return QCoreApplication::translate("ProfileInstallStatus",
                                           "The server certificates of this profile cannot be used on this "
                                           "computer. Please contact your institutions admin.");
    case ProfileInstallStatus::errorUnknown:
        // Leaves for the return after the switch, which thereby also answers a value outside the
        // enumerators.
        break;
    }
    return QCoreApplication::translate("ProfileInstallStatus",
                                       "An unknown error occurred. Check your device for installed eduroam "
                                       "configurations. Check your internet connection.");
}

// Rethrows the stored exception to get its type back, as an exception_ptr cannot be inspected
// directly. `failure` must not be null, since rethrowing a null pointer is undefined behaviour. A
// PlatformException with the code caTooLarge gives errorRadiusCaUnusable; one with a code not
// compared here falls through to errorUnknown.
ProfileInstallStatus wifiInstallFailureStatus(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformException& error) {
        if (error.code() == wifi_module::networkManagerTooOld) {
            return ProfileInstallStatus::errorNetworkManagerTooOld;
        }
        // Two codes share one status because the user gets the same advice for both; the
        // difference is gone after this point.
        if (error.code() == wifi_module::caWithoutRoot || error.code() == wifi_module::caTooLarge) {
            return ProfileInstallStatus::errorRadiusCaUnusable;
        }
    } catch (...) {
    }
    // Reached by a PlatformException with another code and, through the empty catch-all, by every
    // other exception type, so the rethrown failure does not leave this function.
    return ProfileInstallStatus::errorUnknown;
}

// Decides in two stages: the exception's type settles three of the four kinds, and only
// clientFailure goes on to the error result. A note is set just for the two clientFailure endings
// in errorUnknown, where the status alone would not tell what the server answered.
ProfileInstallFailure profileInstallFailureFor(const VelumiApiException& error) {
    switch (error.type()) {
    case ExceptionType::authenticationFailure:
        return {ProfileInstallStatus::errorNoSession, std::nullopt};
    case ExceptionType::internetFailure:
        return {ProfileInstallStatus::errorNoConnection, std::nullopt};
    case ExceptionType::unknownFailure:
        return {ProfileInstallStatus::errorUnknown, std::nullopt};
    case ExceptionType::clientFailure:
        break;
    }
    const auto& result = error.errorResult();
    // Has to come before the switch below, which dereferences the result.
    if (!result) {
        return {ProfileInstallStatus::errorUnknown,
                QStringLiteral("Api error response was null on client failure")};
    }
    switch (result->errorSubId) {
    case ApiErrorSubId::accountStatusBad:
        return {ProfileInstallStatus::errorRestricted, std::nullopt};
    case ApiErrorSubId::profileCountLimited:
        return {ProfileInstallStatus::errorLimited, std::nullopt};
    case ApiErrorSubId::unknown:
        break;
    }
    // The sub-id goes into the note because errorUnknown no longer carries it.
    return {ProfileInstallStatus::errorUnknown,
            QStringLiteral("Api error response sub id was unknown ") + toString(result->errorSubId)};
}

// Passes on just the three messages that fit a revocation as well; errorLimited, for example,
// speaks of a maximum number of profiles and is replaced by the general refusal. Call it only
// after a failure: `ok` would get the refusal text too.
QString revokeFailureMessage(ProfileInstallStatus status, const std::optional<ProxyFault>& proxyFault) {
    if (status == ProfileInstallStatus::errorNoSession || status == ProfileInstallStatus::errorNoConnection ||
        status == ProfileInstallStatus::errorKeyring) {
        return profileInstallMessage(status, proxyFault);
    }
    return QCoreApplication::translate("ProfileInstallStatus",
                                       "The server couldn't complete the request please try again later");
}
