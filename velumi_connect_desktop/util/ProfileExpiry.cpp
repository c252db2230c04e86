/*
 * Works out how soon a profile expires and words it for the badge. Expiry itself is decided on
 * exact instants, while the wording goes by calendar days in the given zone. The caller passes in
 * the current time, the zone and the catalogue, so nothing here reads the clock.
 */
#include "velumi_connect_desktop/util/ProfileExpiry.h"

#include "velumi_connect_desktop/AppLocalizations.h"

#include <QtGlobal>

namespace {

// Marked for lupdate; translated through the catalogue that the caller hands in.
const char* const context = "ProfileExpiry";
const char* const today = QT_TRANSLATE_NOOP("ProfileExpiry", "Expires today");
const char* const tomorrow = QT_TRANSLATE_NOOP("ProfileExpiry", "Expires tomorrow");
const char* const inDays = QT_TRANSLATE_N_NOOP("ProfileExpiry", "Expires in %n days");

} // namespace

// Both instants move to the zone before their time of day is dropped. With now at 12:00 UTC and
// expiry at 23:30 UTC on 14 December, Berlin sees the 14th and the 15th, so the result is 1, not
// 0.
int daysUntilExpiry(const QDateTime& expiry, const QDateTime& now, const QTimeZone& zone) {
    const QDate lastDay = expiry.toTimeZone(zone).date();
    const QDate currentDay = now.toTimeZone(zone).date();
    return static_cast<int>(currentDay.daysTo(lastDay));
}

bool profileHasExpired(const QDateTime& expiry, const QDateTime& now) {
    return !expiry.isValid() || expiry <= now;
}

QString expiryBadgeText(const QDateTime& expiry, const QDateTime& now, const QTimeZone& zone,
                        const AppLocalizations& texts) {
    // Has to come first: a profile that expired earlier today also has 0 days left and would
    // otherwise read "Expires today".
    if (profileHasExpired(expiry, now)) {
        return {};
    }
    const int days = daysUntilExpiry(expiry, now, zone);
    if (days <= 0) {
        return texts.translate(context, today);
    }
    if (days == 1) {
        return texts.translate(context, tomorrow);
    }
    // The limit is inclusive: 30 days still gives a badge, 31 gives an empty text.
    if (days <= expiryBadgeDays) {
        // The catalogue picks the plural form; the number goes in here, as QCoreApplication::translate does.
        return texts.translate(context, inDays, nullptr, days)
            .replace(QLatin1String("%n"), QString::number(days));
    }
    return {};
}
