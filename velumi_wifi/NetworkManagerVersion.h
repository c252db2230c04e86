#pragma once

#include <QString>
#include <QVersionNumber>

// What a NetworkManager version does with an eduroam connection, by its version text ("1.42.4",
// "1.52.2-1.fc42").
namespace wifi {

// Whether it knows the 802-1x setting "domain-match" (1.24 on), which the connection needs.
bool supportsDomainMatch(const QVersionNumber& version);

// Whether it reads a private connection's certificate and key files itself, as the user, and hands
// them to the supplicant as blobs: 1.52.2+, 1.54.3+ and 1.56.0 on. Earlier versions pass paths.
bool handsPrivateFilesAsBlobs(const QVersionNumber& version);

} // namespace wifi
