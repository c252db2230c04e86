#pragma once

#include "velumi_api_package/ProxyFault.h"

#include <QString>
#include <exception>
#include <optional>

class VelumiApiException;

// The outcome of requesting and installing a profile for this device.
enum class ProfileInstallStatus {
    ok,                        // profile obtained, stored and installed
    errorRestricted,           // the account is restricted and may not create profiles
    errorLimited,              // the account has reached its maximum number of profiles
    errorNoConnection,         // the service could not be reached
    errorNoSession,            // the sign-in is no longer valid
    errorUnknown,              // any other failure, a failed or refused installation included
    errorKeyring,              // the keyring could not be used (locked, no Secret Service); only a revocation
                               // tells it apart (the flows that install show it as errorUnknown)
    errorNetworkManagerTooOld, // the Wi-Fi installer refused: NetworkManager cannot check the server's name
    errorRadiusCaUnusable,     // the Wi-Fi installer refused: the profile's RADIUS CA cannot be used
};

// The member's name: "ok", "errorRestricted", ...
QString memberName(ProfileInstallStatus status);
// "ProfileInstallStatus." followed by the member's name.
QString toString(ProfileInstallStatus status);

// The message shown for the outcome, in the language in effect; empty for ok. For errorNoConnection
// with a fault at the proxy, the proxy's message.
QString profileInstallMessage(ProfileInstallStatus status,
                              const std::optional<ProxyFault>& proxyFault = std::nullopt);

// The message shown when a revocation failed with this outcome: the session, connection and keyring
// messages as above, the server's refusal for everything else.
QString revokeFailureMessage(ProfileInstallStatus status,
                             const std::optional<ProxyFault>& proxyFault = std::nullopt);

// The outcome of a Wi-Fi installation that failed with `failure`: the installer's refusals of what
// cannot work on this computer give errorNetworkManagerTooOld or errorRadiusCaUnusable, anything else
// errorUnknown.
ProfileInstallStatus wifiInstallFailureStatus(const std::exception_ptr& failure);

// The outcome of a request that failed with a service error, and the line to log about it, if any.
struct ProfileInstallFailure {
    ProfileInstallStatus status;
    std::optional<QString> note;

    bool operator==(const ProfileInstallFailure&) const = default;
};

// authenticationFailure gives errorNoSession, internetFailure errorNoConnection, unknownFailure
// errorUnknown; a clientFailure goes by the error result's sub-id: accountStatusBad gives
// errorRestricted, profileCountLimited errorLimited, unknown errorUnknown with the note
// "Api error response sub id was unknown ApiErrorSubId.unknown"; without an error result it gives
// errorUnknown with the note "Api error response was null on client failure".
ProfileInstallFailure profileInstallFailureFor(const VelumiApiException& error);
