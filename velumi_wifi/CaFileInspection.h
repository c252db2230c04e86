#pragma once

#include "velumi_wifi/ConnectionFacts.h"

#include <QByteArray>

namespace wifi {

// Whether a CA file (PEM certificates) works for a private connection of NetworkManager 1.52.2+, whose
// supplicant may take only its first certificate as the anchor: that one must be a self-signed root,
// and every intermediate of the file must chain up to it. Further roots are allowed (a rollover) and
// validity dates are not looked at.
CaFileVerdict inspectCaFile(const QByteArray& pem);

} // namespace wifi
