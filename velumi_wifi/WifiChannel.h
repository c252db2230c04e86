#pragma once

#include <QString>

// What the application and the Wi-Fi installer say to each other over their channel.
namespace wifi_channel {

inline const QString name = QStringLiteral("org.velumi/velumi_wifi");

// Methods. "install" takes the five texts below and answers a boolean (true: the connection was
// created); "removeWifi" takes nothing and answers nothing.
inline const QString install = QStringLiteral("install");
inline const QString removeWifi = QStringLiteral("removeWifi");

// Arguments of "install", in this order.
inline const QString clientCert = QStringLiteral("clientCert");
inline const QString privateKey = QStringLiteral("privateKey");
inline const QString identity = QStringLiteral("identity");
inline const QString serverName = QStringLiteral("serverName");
inline const QString caCert = QStringLiteral("caCert");

} // namespace wifi_channel
