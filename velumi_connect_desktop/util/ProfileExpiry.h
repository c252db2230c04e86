#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

class AppLocalizations;

// How many calendar days lie between today and the day a profile expires, both days as the user's time
// zone sees them: 0 when it expires later today, 1 tomorrow, -1 when it expired yesterday. A profile whose
// expiry time has passed earlier today gives 0 too: ask profileHasExpired() for that.
int daysUntilExpiry(const QDateTime& expiry, const QDateTime& now, const QTimeZone& zone);

// Whether the expiry time has been reached (an invalid expiry time counts as expired).
bool profileHasExpired(const QDateTime& expiry, const QDateTime& now);

// The days within which the card warns that a valid profile expires.
inline constexpr int expiryBadgeDays = 30;

// The card's amber badge beside "Valid", in the catalogue's language: "Expires today", "Expires tomorrow",
// "Expires in N days" (up to 30 days). Empty when the profile has expired or expires later than that.
QString expiryBadgeText(const QDateTime& expiry, const QDateTime& now, const QTimeZone& zone,
                        const AppLocalizations& texts);
