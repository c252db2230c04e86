#pragma once

#include <QObject>

// The state of this device's profile, as the home page's load decides it from the service's list. The
// screens' library shows it to QML as ProfileStatus.Valid, ...
namespace profile_status {
Q_NAMESPACE

enum class ProfileStatus {
    Valid,   // a device profile is stored and the service lists a profile with its serial number
    Invalid, // a device profile is stored but the service does not list it (expired or revoked)
    None,    // no device profile is stored
};
Q_ENUM_NS(ProfileStatus)

} // namespace profile_status

using profile_status::ProfileStatus;
