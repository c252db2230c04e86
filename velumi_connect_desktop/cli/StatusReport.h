#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

class Api;
class EduroamIdentities;

// What velumi-desktop --status tells: read from the keyring and NetworkManager, never a secret.
struct StatusFacts {
    struct DeviceProfile {
        QString name;
        QString serial;
        QDateTime validUntil;
        int daysLeft = 0; // calendar days in the user's time zone; negative once expired on an earlier day
        bool expired = false;
        bool notYetValid = false; // the certificate's validity begins after now: the clock is behind
    };

    bool sessionStored = false; // the keyring holds the tokens of a sign-in
    std::optional<DeviceProfile> profile;
    bool eduroamConnection =
        false; // NetworkManager holds an eduroam connection whose identity has the serial

    bool operator==(const StatusFacts&) const = default;
};

// The state the exit status reports.
enum class StatusState {
    valid = 0,    // the device profile is valid for more than 30 days
    expiring = 1, // it expires within 30 days
    unusable = 2, // it has expired, is not valid yet (the computer's clock is behind), or no profile is
                  // stored (a revoked profile is removed from the keyring)
    error = 3,    // the keyring or NetworkManager could not be asked
};

StatusState statusStateOf(const StatusFacts& facts);
// "valid", "expiring", "expired", "notYetValid" or "none".
QString statusStateName(const StatusFacts& facts);

// The report as lines of "label: value" for people, the time in the user's time zone.
QString statusText(const StatusFacts& facts, const QTimeZone& zone);
// The report as one JSON object (one line): "sessionStored", "profile" (null, or "name", "serial",
// "validUntil" in ISO 8601 UTC, "daysLeft", "expired", "notYetValid"), "eduroamConnection" and "state".
QByteArray statusJson(const StatusFacts& facts);

// Gathers the facts. Makes no network request.
class StatusReport {
public:
    // The device profile is read through `api`.
    StatusReport(Api& api, const EduroamIdentities& wifi, QTimeZone zone);

    // Fails with the keyring's or NetworkManager's PlatformException (or the stored record's FormatError).
    QCoro::Task<StatusFacts> collect(QDateTime now) const;

private:
    Api& m_api;
    const EduroamIdentities& m_wifi;
    QTimeZone m_zone;
};
