#pragma once

#include <QString>

// The state of this device's profile, as the home page decides it from the service's list.
enum class ProfileStatus {
    valid,   // a device profile is stored and the service lists a profile with its serial number
    invalid, // a device profile is stored but the service does not list it (expired or revoked)
    none,    // no device profile is stored
};

// The member's name: "valid", "invalid", "none".
QString memberName(ProfileStatus status);
// "ProfileStatus." followed by the member's name.
QString toString(ProfileStatus status);
