#pragma once

#include <QList>
#include <QString>

// What NetworkManager's eduroam connection holds of a profile, without its secrets: the 802.1X
// identity, the serial number of its client certificate file, and whether the files it reads by path
// (CA and client certificate, private key) are there.
struct EduroamConnectionFacts {
    QString identity;         // empty for a connection without 802.1X
    QString clientCertSerial; // hexadecimal, as OpenSSL prints it; empty when the file cannot be read
    bool filesPresent = false;

    bool operator==(const EduroamConnectionFacts&) const = default;
};

// A certificate serial number (hex) as compared: without colons, case and leading zeros.
QString normalSerialNumber(QString serial);

// Whether one of the connections is the one of the profile with this identity and serial number (hex,
// compared without case, colons and leading zeros), with its files present.
bool holdsProfile(const QList<EduroamConnectionFacts>& connections, const QString& identity,
                  const QString& serial);
