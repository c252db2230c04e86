#pragma once

#include <QDateTime>
#include <QString>

// A profile's date and time as the profile screens show it: the long date, a blank and the time with
// seconds, in the given display language ("en" or "de"; anything else is shown as in English):
//
//   en: "December 14, 2024 9:24:05 AM"
//   de: "14. Dezember 2024 09:24:05"
//
// The time is shown as the value holds it, without converting it to another zone: a time the service
// gave in UTC is shown in UTC. An invalid time gives "n/a".
QString formatProfileDate(const QDateTime& dateTime, const QString& language);
