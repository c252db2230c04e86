/*
 * Decides whether the stored profile deserves a reminder, words it and waits for the user's
 * answer. check() goes from the preference to the stored profile to the notification and stops at
 * the first step that gives no reason to remind. The id it stores after sending links it to
 * waitForRenewal(), which therefore has to be called after check(). The decision and the wording
 * sit in a free function that gets the time, zone and texts as arguments, so it depends on no
 * clock of its own.
 */
#include "velumi_connect_desktop/cli/ExpiryReminder.h"

#include "platform/Preferences.h"
#include "velumi_api_package/Api.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/util/ProfileExpiry.h"

#include <QEventLoop>
#include <QLocale>
#include <QTimer>

namespace {

// Marked for lupdate; translated through the catalogue handed in.
const char* const context = "ExpiryReminder";
const char* const titleExpired = QT_TRANSLATE_NOOP("ExpiryReminder", "Your eduroam profile has expired");
const char* const titleToday = QT_TRANSLATE_NOOP("ExpiryReminder", "Your eduroam profile expires today");
const char* const titleTomorrow =
    QT_TRANSLATE_NOOP("ExpiryReminder", "Your eduroam profile expires tomorrow");
const char* const titleInDays =
    QT_TRANSLATE_N_NOOP("ExpiryReminder", "Your eduroam profile expires in %n days");
const char* const bodyValid =
    QT_TRANSLATE_NOOP("ExpiryReminder", "It is valid until %1. Renew it now to stay connected to eduroam.");
const char* const bodyExpired =
    QT_TRANSLATE_NOOP("ExpiryReminder", "It expired on %1. Renew it to connect to eduroam again.");
const char* const renewLabel = QT_TRANSLATE_NOOP("ExpiryReminder", "Renew now");

// The long date without the weekday, as the profile screens write it.
QString longDate(const QDate& date, const QString& language) {
    // Just the exact name "de" gets the day-first form; any other name gets the English one. The
    // locales are fixed, so the month's name follows the app's language and not the system's.
    if (language == QLatin1String("de")) {
        return QLocale(QLocale::German, QLocale::Germany).toString(date, QStringLiteral("d. MMMM yyyy"));
    }
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMMM d, yyyy"));
}

} // namespace

bool expiryReminderOn(const Preferences& preferences) {
    return preferences.getBool(Preferences::expiryReminder).value_or(true);
}

std::optional<DesktopNotification> expiryReminderNotification(const QDateTime& expiry, const QDateTime& now,
                                                              const QTimeZone& zone,
                                                              const AppLocalizations& texts) {
    // Two measures are needed: expiry is a matter of the exact instant, the days are calendar
    // days. A profile that ended an hour ago can still have 0 days left.
    const bool expired = profileHasExpired(expiry, now);
    const int days = daysUntilExpiry(expiry, now, zone);
    // With 14 days left the reminder is due, with 15 it is not. An expired profile passes
    // regardless of the day count.
    if (!expired && days > expiryReminderDays) {
        return std::nullopt;
    }
    // The zone is applied before the date is taken, because 23:30 UTC is already the next day in a
    // zone one hour ahead.
    const QString date = longDate(expiry.toTimeZone(zone).date(), texts.localeName());
    DesktopNotification notification;
    if (expired) {
        notification.title = texts.translate(context, titleExpired);
        notification.body = texts.translate(context, bodyExpired).arg(date);
    } else {
        // Not expired and 0 days left means that it ends later today, such as at 18:00 when it is
        // now 09:00.
        if (days <= 0) {
            notification.title = texts.translate(context, titleToday);
        } else if (days == 1) {
            notification.title = texts.translate(context, titleTomorrow);
        } else {
            // Here days runs from 2 to 14. The count is passed for the choice of the plural form,
            // and a %n still in the returned text is filled in afterwards: 5 gives "expires in 5
            // days".
            notification.title = texts.translate(context, titleInDays, nullptr, days)
                                     .replace(QLatin1String("%n"), QString::number(days));
        }
        notification.body = texts.translate(context, bodyValid).arg(date);
    }
    // waitForRenewal() compares the pressed action with this same key.
    notification.actionKey = ExpiryReminder::renewAction;
    notification.actionLabel = texts.translate(context, renewLabel);
    return notification;
}

// The API, the preferences and the notifications are kept as references and must outlive the
// reminder; the texts are co-owned.
ExpiryReminder::ExpiryReminder(Api& api, const Preferences& preferences, DesktopNotifications& notifications,
                               std::shared_ptr<const AppLocalizations> texts, QTimeZone zone)
    : m_api(api)
    , m_preferences(preferences)
    , m_notifications(notifications)
    , m_texts(std::move(texts))
    , m_zone(std::move(zone)) {}

// The time is taken by value so that it stays valid in the coroutine's frame while the profile is
// being read.
QCoro::Task<ExpiryReminder::Outcome> ExpiryReminder::check(QDateTime now) {
    if (!expiryReminderOn(m_preferences)) {
        co_return Outcome::switchedOff;
    }
    auto reading = m_api.getLocalUserPFXProfile();
    const auto profile = co_await std::move(reading);
    if (!profile) {
        co_return Outcome::noProfile;
    }
    const auto notification = expiryReminderNotification(profile->expirationTime, now, m_zone, *m_texts);
    if (!notification) {
        co_return Outcome::notDue;
    }
    // When send() throws, the assignment does not happen and an id never set stays empty.
    m_notificationId = m_notifications.send(*notification);
    co_return Outcome::notified;
}

// Blocks its caller in a nested event loop, which keeps delivering the notification signals and
// the timer meanwhile.
bool ExpiryReminder::waitForRenewal(std::chrono::milliseconds timeLimit) const {
    // Without an id no signal could match, and the wait would last for the whole time limit.
    if (!m_notificationId) {
        return false;
    }
    const quint32 id = *m_notificationId;
    QEventLoop loop;
    bool renew = false;
    // The loop is the context object of both connections, so they end with it and the lambdas
    // cannot touch these locals after the return.
    QObject::connect(&m_notifications, &DesktopNotifications::actionInvoked, &loop,
                     [&](quint32 invoked, const QString& key) {
                         // The signal carries an id because it may concern another notification;
                         // both the id and the key have to match.
                         if (invoked == id && key == renewAction) {
                             renew = true;
                             loop.quit();
                         }
                     });
    QObject::connect(&m_notifications, &DesktopNotifications::closed, &loop, [&](quint32 closed) {
        // A close that follows the button press does no harm, as renew is already true and is not
        // reset.
        if (closed == id) {
            loop.quit();
        }
    });
    // Bound to the loop as well, so a timer still pending is dropped when the user answers
    // earlier.
    QTimer::singleShot(timeLimit, &loop, &QEventLoop::quit);
    loop.exec();
    return renew;
}
