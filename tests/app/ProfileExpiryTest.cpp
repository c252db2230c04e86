// The card's expiry badge and the reminder's notification: the day arithmetic in the user's time zone
// and the texts in English and German (numerus forms from the translation catalogues).

#include "velumi_connect_desktop/util/ProfileExpiry.h"

#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/CommandLine.h"
#include "velumi_connect_desktop/cli/ExpiryReminder.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Checks three things: the day count and badge text derived from an expiry time, the reminder
// notification built from the same kind of input, and the parsing of the command line. The expiry
// tests pass the current time and the time zone into each call, so the results don't depend on the
// machine's clock or zone. Most cases sit in tables that a loop runs through, with the expected
// values beside the input. The constants below are initialized from top to bottom, so berlin has
// to stay ahead of now, which uses it.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone utc = QTimeZone::utc();

// 16 December 2026, 10:00 in Berlin (09:00 UTC).
const QDateTime now(QDate(2026, 12, 16), QTime(10, 0), berlin);

// Wall-clock time in Berlin, with the year last so that it can default to that of now; cases in
// 2027 must spell out hour and minute to reach it.
QDateTime berlinTime(int month, int day, int hour, int minute = 0, int year = 2026) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

// One expiry with its expected results. The loop unpacks the members by position, so their order
// must match both the table rows and the structured binding.
struct BadgeCase {
    const char* name;
    QDateTime expiry;
    // Calendar days from now: 0 for any time today, whether past or still to come, and negative
    // for earlier dates.
    int days;
    // An empty string here or in german means that no badge text is expected, either because
    // expiry is more than 30 days off or because it has passed.
    const char* english;
    const char* german;
};

TEST(ExpiryBadgeTest, DaysAndTextsAtTheEdges) {
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    const auto german = lookupAppLocalizations(QStringLiteral("de"));
    // The rows sit on both sides of each limit. 16 January 09:00 is an hour short of 31 full days
    // but counts as 31 and gives no text, while 15 January counts as 30 and does. 09:59 and 10:01
    // today both count as 0 days, yet only the later one has a text, so the day count alone can't
    // decide whether a profile has expired.
    const std::vector<BadgeCase> cases{
        {"a year ahead", berlinTime(12, 16, 10, 0, 2027), 365, "", ""},
        {"31 days", berlinTime(1, 16, 9, 0, 2027), 31, "", ""},
        {"30 days, early in the day", berlinTime(1, 15, 0, 5, 2027), 30, "Expires in 30 days",
         "Läuft in 30 Tagen ab"},
        {"2 days", berlinTime(12, 18, 23, 59), 2, "Expires in 2 days", "Läuft in 2 Tagen ab"},
        {"tomorrow, less than 24 hours ahead", berlinTime(12, 17, 8, 0), 1, "Expires tomorrow",
         "Läuft morgen ab"},
        {"tomorrow, just after midnight", berlinTime(12, 17, 0, 1), 1, "Expires tomorrow", "Läuft morgen ab"},
        {"today, late", berlinTime(12, 16, 23, 59), 0, "Expires today", "Läuft heute ab"},
        {"today, in a minute", berlinTime(12, 16, 10, 1), 0, "Expires today", "Läuft heute ab"},
        {"expired a minute ago", berlinTime(12, 16, 9, 59), 0, "", ""},
        {"expired yesterday", berlinTime(12, 15, 12, 0), -1, "", ""},
        {"expired long ago", berlinTime(1, 1, 12, 0), -349, "", ""},
    };
    for (const auto& [name, expiry, days, englishText, germanText] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(daysUntilExpiry(expiry, now, berlin), days);
        // The service gives UTC: the day is still the user's.
        EXPECT_EQ(daysUntilExpiry(expiry.toUTC(), now.toUTC(), berlin), days);
        // Expiry is in UTC and now in Berlin time, so the two must be compared as instants and
        // converted before days are counted. 15 January 00:05 in Berlin is 14 January 23:05 UTC;
        // counting UTC dates would give 29 days instead of 30.
        EXPECT_EQ(expiryBadgeText(expiry.toUTC(), now, berlin, *english), QString::fromUtf8(englishText));
        EXPECT_EQ(expiryBadgeText(expiry.toUTC(), now, berlin, *german), QString::fromUtf8(germanText));
    }
}

TEST(ExpiryBadgeTest, TheDayIsTheUsersTimeZones) {
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    // 23:30 UTC is already the next day in Berlin (00:30), still the same day in UTC and New York.
    const QDateTime expiry(QDate(2026, 12, 16), QTime(23, 30), utc);
    const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0), utc);
    EXPECT_EQ(expiryBadgeText(expiry, noon, berlin, *english), "Expires tomorrow");
    EXPECT_EQ(expiryBadgeText(expiry, noon, utc, *english), "Expires today");
    EXPECT_EQ(expiryBadgeText(expiry, noon, QTimeZone("America/New_York"), *english), "Expires today");
    // Across the change to summer time the count is in calendar days, not in 24-hour spans.
    const QDateTime march(QDate(2027, 3, 27), QTime(12, 0), berlin);
    // The clocks go forward on 28 March 2027, so only 35.5 hours lie between these times. Dividing
    // by 24 would give 1, while the dates 27 and 29 March are 2 days apart.
    EXPECT_EQ(daysUntilExpiry(QDateTime(QDate(2027, 3, 29), QTime(0, 30), berlin), march, berlin), 2);
}

TEST(ExpiryBadgeTest, AnInvalidExpiryCountsAsExpired) {
    // A default-constructed QDateTime is invalid. It must count as expired, which also leaves the
    // badge empty.
    EXPECT_TRUE(profileHasExpired(QDateTime(), now));
    EXPECT_EQ(expiryBadgeText(QDateTime(), now, berlin, *lookupAppLocalizations(QStringLiteral("en"))), "");
}

TEST(ExpiryReminderNotificationTest, DueWithinFourteenDaysOrExpired) {
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    const auto german = lookupAppLocalizations(QStringLiteral("de"));

    EXPECT_FALSE(expiryReminderNotification(berlinTime(12, 31, 12), now, berlin, *english));
    // One minute past midnight is only about 14.6 days ahead, but the date is 15 days away, so
    // nothing is due yet.
    EXPECT_FALSE(expiryReminderNotification(berlinTime(12, 31, 0, 1), now, berlin, *english)) << "15 days";

    // The last moment range that is due: 30 December 23:00 is 14 days and 13 hours ahead, but 14
    // calendar days.
    const auto fourteen =
        expiryReminderNotification(berlinTime(12, 30, 23, 0).toUTC(), now, berlin, *english);
    // ASSERT rather than EXPECT, because the lines below dereference the result and must not run
    // if it is empty.
    ASSERT_TRUE(fourteen);
    EXPECT_EQ(fourteen->title, "Your eduroam profile expires in 14 days");
    EXPECT_EQ(fourteen->body,
              "It is valid until December 30, 2026. Renew it now to stay connected to eduroam.");
    // The key is compared with a constant because it identifies the action in every language; only
    // the label is translated.
    EXPECT_EQ(fourteen->actionKey, ExpiryReminder::renewAction);
    EXPECT_EQ(fourteen->actionLabel, "Renew now");

    const auto germanTen = expiryReminderNotification(berlinTime(12, 26, 9, 0), now, berlin, *german);
    ASSERT_TRUE(germanTen);
    EXPECT_EQ(germanTen->title, QString::fromUtf8("Ihr eduroam-Profil läuft in 10 Tagen ab"));
    EXPECT_EQ(
        germanTen->body,
        QString::fromUtf8("Es ist gültig bis zum 26. Dezember 2026. Erneuern Sie es jetzt, um mit eduroam "
                          "verbunden zu bleiben."));
    EXPECT_EQ(germanTen->actionLabel, "Jetzt erneuern");

    EXPECT_EQ(expiryReminderNotification(berlinTime(12, 17, 9, 0), now, berlin, *english)->title,
              "Your eduroam profile expires tomorrow");
    EXPECT_EQ(expiryReminderNotification(berlinTime(12, 16, 20, 0), now, berlin, *german)->title,
              QString::fromUtf8("Ihr eduroam-Profil läuft heute ab"));

    const auto expired = expiryReminderNotification(berlinTime(12, 15, 9, 0), now, berlin, *english);
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->title, "Your eduroam profile has expired");
    EXPECT_EQ(expired->body, "It expired on December 15, 2026. Renew it to connect to eduroam again.");
    EXPECT_EQ(expired->actionLabel, "Renew now");
    // Expired earlier today is expired, not "expires today".
    EXPECT_EQ(expiryReminderNotification(berlinTime(12, 16, 9, 0), now, berlin, *german)->title,
              QString::fromUtf8("Ihr eduroam-Profil ist abgelaufen"));
}

// One argument list with the expected parse result. Rows may leave out the last two members, which
// then default to no JSON and no URL.
struct CommandLineCase {
    QStringList arguments;
    CommandLine::Command command;
    bool json = false;
    QString url{};
};

TEST(CommandLineTest, CommandsOptionsAndTheUrl) {
    using Command = CommandLine::Command;
    // Each list starts with the program name, as in argv. A command and --json may come in either
    // order, but --json needs --status, and two commands, a command with a URL, or two URLs are
    // refused. In the -platform row, offscreen belongs to the Qt option and must not be taken for
    // a URL.
    const std::vector<CommandLineCase> cases{
        {{"velumi-desktop"}, Command::startApp},
        {{"velumi-desktop", "--help"}, Command::help},
        {{"velumi-desktop", "-h"}, Command::help},
        {{"velumi-desktop", "--version"}, Command::version},
        {{"velumi-desktop", "--check-expiry"}, Command::checkExpiry},
        {{"velumi-desktop", "--status"}, Command::status},
        {{"velumi-desktop", "--status", "--json"}, Command::status, true},
        {{"velumi-desktop", "--json", "--status"}, Command::status, true},
        {{"velumi-desktop", "velumi:/oauth2redirect?code=abc&state=xyz"},
         Command::startApp,
         false,
         "velumi:/oauth2redirect?code=abc&state=xyz"},
        // Qt's own options stay Qt's.
        {{"velumi-desktop", "-platform", "offscreen", "--status"}, Command::status},
        {{"velumi-desktop", "--style=Universal", "-reverse"}, Command::startApp},
        {{"velumi-desktop", "--frobnicate"}, Command::invalid},
        {{"velumi-desktop", "--json"}, Command::invalid},
        {{"velumi-desktop", "--status", "--check-expiry"}, Command::invalid},
        {{"velumi-desktop", "--status", "velumi:/x"}, Command::invalid},
        {{"velumi-desktop", "https://example.org/"}, Command::invalid},
        {{"velumi-desktop", "velumi:/a", "velumi:/b"}, Command::invalid},
    };
    for (const auto& [arguments, command, json, url] : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine commandLine(arguments);
        EXPECT_EQ(commandLine.command(), command) << commandLine.errorText().toStdString();
        EXPECT_EQ(commandLine.json(), json);
        // A missing URL becomes an empty QUrl, whose text is empty and so matches the default in
        // the table.
        EXPECT_EQ(commandLine.url().value_or(QUrl()).toString(), url);
        // The error text must be empty exactly when the command is valid.
        EXPECT_EQ(commandLine.errorText().isEmpty(), command != Command::invalid);
    }
    EXPECT_TRUE(CommandLine({"velumi-desktop", "--frobnicate"}).errorText().contains("frobnicate"));
}

// Standard error names no argument: a refused URL by its scheme only, an unknown option by its name
// when that is a plain option name. (An invalid velumi: URL used to be echoed with its code.)
TEST(CommandLineTest, ErrorsEchoNoArgument) {
    // Every row must be refused, and each carries the marker SECRET in a different place: query,
    // scheme, bare argument, option name or option value.
    const struct {
        QStringList arguments;
        const char* named; // what the error text names instead
    } cases[] = {
        {{"velumi-desktop", "velumi://call[back?code=SECRET-c0de"}, "velumi"},
        {{"velumi-desktop", "https://example.org/?code=SECRET-c0de"}, "https"},
        {{"velumi-desktop", "velumi2://callback?code=SECRET-c0de"}, "velumi2"},
        {{"velumi-desktop", "SECRET-c0de"}, nullptr},
        {{"velumi-desktop", "%%SECRET-c0de:/"}, nullptr},
        {{"velumi-desktop", "--status", "velumi://callback?code=SECRET-c0de"}, nullptr},
        {{"velumi-desktop", "--code=SECRET-c0de"}, "code"},
        {{"velumi-desktop", "--SECRET-c0de-but-far-longer-than-any-option-name-of-a-program"}, nullptr},
        {{"velumi-desktop", "--x\u00e4SECRET-c0de"}, nullptr},
        {{"velumi-desktop", "--help=SECRET-c0de"}, nullptr},
        {{"velumi-desktop", "--status", "--json=SECRET-c0de"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine commandLine(c.arguments);
        EXPECT_EQ(commandLine.command(), CommandLine::Command::invalid);
        EXPECT_FALSE(commandLine.errorText().isEmpty());
        // Case is ignored because QUrl lowercases schemes, so a marker echoed from a parsed scheme
        // would appear as "secret".
        EXPECT_FALSE(commandLine.errorText().contains(QStringLiteral("SECRET"), Qt::CaseInsensitive))
            << commandLine.errorText().toStdString();
        // A null entry only skips this check. For --code=SECRET-c0de the text must contain "code",
        // the part before the equals sign, but not the value.
        if (c.named) {
            EXPECT_TRUE(commandLine.errorText().contains(QString::fromLatin1(c.named)))
                << commandLine.errorText().toStdString();
        }
    }
}

} // namespace
