/*
 * Maps the errors of the service to an install outcome, and an outcome to its name or to the text
 * for the user. A VelumiApiException goes through profileInstallFailureFor, whose status can then
 * be passed to profileInstallMessage or, for a revocation, to revokeFailureMessage. The functions
 * keep no state, and the texts are looked up at each call, so they follow the language in effect.
 */
#include "velumi_connect_desktop/util/ProfileInstallStatus.h"

#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/util/KeyringFailure.h"

#include <QCoreApplication>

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
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new enumerator is left out.
    return QStringLiteral("errorUnknown");
}

QString toString(ProfileInstallStatus status) {
    return QStringLiteral("ProfileInstallStatus.") + memberName(status);
}

QString profileInstallMessage(ProfileInstallStatus status) {
    switch (status) {
    case ProfileInstallStatus::ok:
        // The empty text is what lets a caller pass the outcome on unconditionally: finishAction
        // shows no dialog for it.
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
        return QCoreApplication::translate(
            "ProfileInstallStatus",
            "Connection to the server failed. Please check your internet connection.");
    case ProfileInstallStatus::errorNoSession:
        return QCoreApplication::translate("ProfileInstallStatus",
                                           "Your session expired please reauthenticate and try again.");
    case ProfileInstallStatus::errorKeyring:
        return keyringFailureMessage();
    // Shares the general text below the switch with values outside the enumerators.
    case ProfileInstallStatus::errorUnknown:
        break;
    }
    return QCoreApplication::translate("ProfileInstallStatus",
                                       "An unknown error occurred. Check your device for installed eduroam "
                                       "configurations. Check your internet connection.");
}

// Decides in two stages: the exception type settles everything but a clientFailure, which needs
// the sub-id from the error result. A note is set only when a clientFailure cannot be explained.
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
    // Only a clientFailure gets here. The result is optional and has to be tested before its
    // sub-id is read.
    const auto& result = error.errorResult();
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
    return {ProfileInstallStatus::errorUnknown,
            QStringLiteral("Api error response sub id was unknown ") + toString(result->errorSubId)};
}

// Only the causes that also apply to a revocation keep their install text; errorLimited, for
// example, gets the general one. So does ok, so callers must handle success before they ask for a
// message.
QString revokeFailureMessage(ProfileInstallStatus status) {
    if (status == ProfileInstallStatus::errorNoSession || status == ProfileInstallStatus::errorNoConnection ||
        status == ProfileInstallStatus::errorKeyring) {
        return profileInstallMessage(status);
    }
    return QCoreApplication::translate("ProfileInstallStatus",
                                       "The server couldn't complete the request please try again later");
}
