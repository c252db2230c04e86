#pragma once

#include "platform/handles/GLibPtr.h"

#include <NetworkManager.h>
#include <QByteArray>
#include <QString>

namespace wifi {

// The name and the SSID of the connection.
inline const QString eduroam = QStringLiteral("eduroam");

// What goes into one eduroam connection besides the fixed settings.
struct EduroamConnectionSettings {
    QString uuid;
    QString identity;
    QString serverName;     // accepted name of the RADIUS server (its certificate must carry it)
    QString caCertPath;     // absolute path of a PEM file
    QString clientCertPath; // absolute path of a PEM file
    QString privateKeyPath; // absolute path of an encrypted PEM PKCS#8 file
    QByteArray privateKeyPassword;
    QString userName; // the only user allowed to use the connection
};

// Builds and verifies the connection: id and SSID "eduroam", infrastructure mode, WPA-EAP with EAP-TLS,
// the certificate and key files by path (the key's password kept by NetworkManager itself), the server
// name matched exactly, IPv4 and IPv6 automatic, autoconnect on, only the given user permitted.
// Fails with a PlatformException when libnm rejects a file or the connection does not verify.
GObjectPtr<NMConnection> buildEduroamConnection(const EduroamConnectionSettings& settings);

// Whether the connection is a Wi-Fi connection with the SSID "eduroam".
bool isEduroamConnection(NMConnection* connection);

} // namespace wifi
