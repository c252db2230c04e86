/*
 * Turns a ProfileStatus into text: toString prefixes the name from memberName, as in
 * "ProfileStatus.valid", and a value outside the enumerators reads "none".
 */
#include "velumi_connect_desktop/util/ProfileStatus.h"

QString memberName(ProfileStatus status) {
    switch (status) {
    case ProfileStatus::valid:
        return QStringLiteral("valid");
    case ProfileStatus::invalid:
        return QStringLiteral("invalid");
    case ProfileStatus::none:
        return QStringLiteral("none");
    }
    return QStringLiteral("none");
}

QString toString(ProfileStatus status) {
    return QStringLiteral("ProfileStatus.") + memberName(status);
}
