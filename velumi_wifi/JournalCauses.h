#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The connection attempts that NetworkManager and wpa_supplicant leave in the system journal, read from
// `journalctl -o json` lines: the known failure lines, each with its cause, and the lines of a
// successful connection.
namespace wifi {

enum class JournalEvent {
    connected,                // the supplicant authenticated, or the device was activated
    caDoesNotAnchorChain,     // "certificate verification failed, error 20" or "error 2"
    caPathRefused,            // "ca-path is not supported for private connections"
    filesUnreadable,          // "could not read files for private connection"
    secretsRequired,          // "Secrets were required" (the key password was not there)
    serverRefusesCertificate, // TLS alert "unknown ca" or "certificate revoked" from the server
    serverOldTls,             // "unsupported protocol": the server speaks only TLS 1.0 or 1.1
    serverNameMismatch,       // the server's certificate is for another name (domain match failed)
};

struct JournalFinding {
    JournalEvent event;
    QDateTime time;  // the entry's time (UTC); invalid when the entry has none
    QString message; // the line as logged

    bool operator==(const JournalFinding&) const = default;
};

// The findings of the given lines, in their order; lines that are no JSON object, have no message or
// match nothing known give none.
QList<JournalFinding> journalFindings(const QList<QByteArray>& lines);

} // namespace wifi
