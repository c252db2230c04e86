#include "velumi_wifi/NetworkManagerVersion.h"

namespace wifi {

bool supportsDomainMatch(const QVersionNumber& version) {
    return version >= QVersionNumber(1, 24);
}

bool handsPrivateFilesAsBlobs(const QVersionNumber& version) {
    // The change reached the 1.52 and 1.54 series in later point releases; the 1.53 development series
    // led to 1.54.0, which does not have it.
    if (version.majorVersion() != 1) {
        return version.majorVersion() > 1;
    }
    switch (version.minorVersion()) {
    case 52:
        return version.microVersion() >= 2;
    case 54:
        return version.microVersion() >= 3;
    default:
        return version.minorVersion() >= 55;
    }
}

} // namespace wifi
