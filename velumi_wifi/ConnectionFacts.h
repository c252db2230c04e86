#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the NetworkManager module finds out about the eduroam connections, for the connection check:
// settings, files, certificates and the last activation, never a secret. The key password that
// NetworkManager holds is used inside the module to open the key and does not leave it.
namespace wifi {

// Values of NetworkManager's D-Bus interface that the connection check tells apart (NMActiveConnectionState,
// NMDeviceStateReason); this side of the module does not include libnm.
inline constexpr int activeConnectionActivated = 2;
inline constexpr int deviceReasonNoSecrets = 7;
inline constexpr int deviceReasonSupplicantDisconnect = 8;
inline constexpr int deviceReasonSupplicantTimeout = 11;

// One of the connection's files as NetworkManager names it.
struct FileFacts {
    QString path; // empty when the connection names no file by path
    bool exists = false;
    bool readableByUser = false; // the current user can open it
    bool privateToUser = false;  // owned by the current user; no access for group or others
    bool writtenByApp = false;   // the file the installer writes for this connection
};

enum class KeyVerdict {
    opensAndMatches,  // the key opens with the stored password and belongs to the client certificate
    noStoredPassword, // NetworkManager holds no key password for the connection
    wrongPassword,    // the key does not open with the stored password
    doesNotMatch,     // it opens, but belongs to another certificate
    unreadable,       // the key or the certificate file cannot be read
};

struct ClientCertificateFacts {
    QString serialHex; // as OpenSSL prints it (compare with normalSerialNumber)
    QDateTime notBefore;
    QDateTime notAfter;
};

struct ConnectionFacts {
    QString uuid;
    QString id;
    QStringList permittedUsers; // the user names of connection.permissions
    int otherPermissions = 0;   // entries of connection.permissions that name no user
    QString keyManagement;
    QStringList eapMethods;
    QString identity;
    QString domainMatch;
    bool usesCaPath = false;
    FileFacts caCert;
    FileFacts clientCert;
    FileFacts privateKey;
    // What is wrong with the CA file's order (wifi::caFileOrderFault, a sentence in English), when it
    // could be read.
    std::optional<QString> caFileFault;
    std::optional<ClientCertificateFacts> certificate;
    KeyVerdict key = KeyVerdict::unreadable;
    // While NetworkManager holds an active connection of it: its state and state reason (the values
    // of NMActiveConnectionState and NMActiveConnectionStateReason).
    std::optional<int> activeState;
    std::optional<int> activeStateReason;
};

// A Wi-Fi device: its state and the reason of its last change (NMDeviceState, NMDeviceStateReason), and
// the UUID of the connection it last activated.
struct WifiDeviceFacts {
    QString interface;
    int state = 0;
    int stateReason = 0;
    QString activeConnectionUuid;
};

struct NetworkManagerFacts {
    QString version;
    QString userName; // the current user, whom the connection must be for
    std::vector<ConnectionFacts> eduroam;
    std::vector<WifiDeviceFacts> wifiDevices;
};

} // namespace wifi
