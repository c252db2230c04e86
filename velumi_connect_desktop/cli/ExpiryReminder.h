#pragma once

#include "velumi_connect_desktop/cli/DesktopNotifications.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTimeZone>
#include <chrono>
#include <memory>
#include <optional>

class Api;
class AppLocalizations;
class Preferences;

// Whether the reminder at login is on: the preference "expiryReminder", on when absent.
bool expiryReminderOn(const Preferences& preferences);

// The days before its expiry from which the reminder warns of a profile.
inline constexpr int expiryReminderDays = 14;

// The reminder's notification for a profile expiring at `expiry`, in the catalogue's language, or nothing
// when it is not due yet (more than 14 calendar days left in the user's time zone). The title says when
// the profile expires or that it has expired, the body gives the date; the action "Renew now" starts
// the app.
std::optional<DesktopNotification> expiryReminderNotification(const QDateTime& expiry, const QDateTime& now,
                                                              const QTimeZone& zone,
                                                              const AppLocalizations& texts);

// The reminder at login (velumi-desktop --check-expiry): reads the device profile stored in the keyring,
// and when it expires within 14 days or has expired, shows one desktop notification. Makes no network
// request.
class ExpiryReminder {
public:
    enum class Outcome {
        switchedOff, // the user turned the reminder off: nothing was read
        noProfile,   // no device profile is stored
        notDue,      // the profile is valid for more than 14 days
        notified,    // the notification was shown
    };

    // The action key of "Renew now".
    static inline const QString renewAction = QStringLiteral("renew");

    // The device profile is read through `api`.
    ExpiryReminder(Api& api, const Preferences& preferences, DesktopNotifications& notifications,
                   std::shared_ptr<const AppLocalizations> texts, QTimeZone zone);

    // Fails with the keyring's PlatformException (or the record's FormatError) when the profile cannot
    // be read, and with a PlatformException when no notification server takes the notification.
    QCoro::Task<Outcome> check(QDateTime now);
    // The id of the notification that check() showed.
    std::optional<quint32> notificationId() const { return m_notificationId; }

    // Waits until the user presses "Renew now" (true), the notification is closed, or the time limit
    // passes (false).
    bool waitForRenewal(std::chrono::milliseconds timeLimit) const;

private:
    Api& m_api;
    const Preferences& m_preferences;
    DesktopNotifications& m_notifications;
    std::shared_ptr<const AppLocalizations> m_texts;
    QTimeZone m_zone;
    std::optional<quint32> m_notificationId;
};
