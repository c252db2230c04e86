#pragma once

#include "velumi_wifi/MethodCall.h"

#include <QString>

// What the Wi-Fi installer needs to configure eduroam: the arguments of the channel's "install".
struct WifiCredentials {
    QString clientCert; // PEM
    QString privateKey; // PEM, unencrypted
    QString identity;   // EAP identity
    QString serverName; // the RADIUS server's name that the connection accepts
    QString caCert;     // PEM of the CA that issued the RADIUS server's certificate

    // Reads the five texts of an "install" call. Fails with a PlatformException (code
    // "INVALID_ARGUMENTS") naming the first text that is missing or empty.
    static WifiCredentials fromMethodCall(const MethodCall& call);
};
