/*
 * Collects what is known about the session, the device profile and the eduroam connection, and
 * renders it as text, JSON or a state. collect() is the one part that does input and output; it
 * fills a StatusFacts, and the remaining functions compute from that value alone. Text and JSON
 * both take the state's name from statusStateName(), which relies on statusStateOf() for the day
 * threshold, so the printed state and the exit status stay in step.
 */
#include "velumi_connect_desktop/cli/StatusReport.h"

#include "platform/SecretMemory.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_connect_desktop/util/CertificateStart.h"
#include "velumi_connect_desktop/util/ProfileExpiry.h"
#include "velumi_wifi/EduroamIdentities.h"

#include <QJsonDocument>
#include <QJsonObject>

// The test for a missing profile has to come first, as it guards the accesses after it. Expired
// and not yet valid are settled before the days are counted, because a profile not valid yet may
// have many days left.
StatusState statusStateOf(const StatusFacts& facts) {
    if (!facts.profile || facts.profile->expired || facts.profile->notYetValid) {
        return StatusState::unusable;
    }
    // The limit itself still counts as expiring: with 30 days, 30 left is expiring and 31 is
    // valid.
    return facts.profile->daysLeft <= expiryBadgeDays ? StatusState::expiring : StatusState::valid;
}

// Splits the single state unusable into its three reasons. If a profile were both expired and not
// yet valid, expired would win.
QString statusStateName(const StatusFacts& facts) {
    if (!facts.profile) {
        return QStringLiteral("none");
    }
    if (facts.profile->expired) {
        return QStringLiteral("expired");
    }
    if (facts.profile->notYetValid) {
        return QStringLiteral("notYetValid");
    }
    return statusStateOf(facts) == StatusState::expiring ? QStringLiteral("expiring")
                                                         : QStringLiteral("valid");
}

// The labels are padded so that each value starts in column 22; a new line needs the same width.
QString statusText(const StatusFacts& facts, const QTimeZone& zone) {
    const auto yesNo = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    QStringList lines;
    lines << QStringLiteral("Session stored:      %1").arg(yesNo(facts.sessionStored));
    if (facts.profile) {
        const auto& profile = *facts.profile;
        // Each line has its own arg() call, so a "%1" inside a profile's name is not taken for a
        // placeholder. An expired profile shows 0 days: one that ended yesterday has daysLeft -1.
        lines << QStringLiteral("Device profile:      %1").arg(profile.name)
              << QStringLiteral("Serial number:       %1").arg(profile.serial)
              << QStringLiteral("Valid until:         %1")
                     .arg(profile.validUntil.toTimeZone(zone).toString(
                         QStringLiteral("yyyy-MM-dd HH:mm:ss t")))
              << QStringLiteral("Days left:           %1").arg(profile.expired ? 0 : profile.daysLeft);
        if (profile.notYetValid) {
            lines << QStringLiteral("Not valid yet:       the computer's date and time are behind the "
                                    "certificate's start");
        }
    } else {
        lines << QStringLiteral("Device profile:      none");
    }
    lines << QStringLiteral("eduroam connection:  %1").arg(yesNo(facts.eduroamConnection))
          << QStringLiteral("State:               %1").arg(statusStateName(facts));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// QJsonObject keeps its keys sorted, so the output follows the alphabet and not the order of
// insertion.
QByteArray statusJson(const StatusFacts& facts) {
    QJsonObject object{{QStringLiteral("sessionStored"), facts.sessionStored}};
    if (facts.profile) {
        const auto& profile = *facts.profile;
        // The time is given in UTC, which is why this function needs no time zone. The days are
        // cut to 0 for an expired profile, as in the text.
        object.insert(
            QStringLiteral("profile"),
            QJsonObject{{QStringLiteral("name"), profile.name},
                        {QStringLiteral("serial"), profile.serial},
                        {QStringLiteral("validUntil"), profile.validUntil.toUTC().toString(Qt::ISODate)},
                        {QStringLiteral("daysLeft"), profile.expired ? 0 : profile.daysLeft},
                        {QStringLiteral("expired"), profile.expired},
                        {QStringLiteral("notYetValid"), profile.notYetValid}});
    } else {
        // The key stays present without a profile, so a reader can test for null instead of for a
        // missing key.
        object.insert(QStringLiteral("profile"), QJsonValue::Null);
    }
    object.insert(QStringLiteral("eduroamConnection"), facts.eduroamConnection);
    object.insert(QStringLiteral("state"), statusStateName(facts));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The API and the Wi-Fi reader are kept as references and must outlive this object, which in turn
// must outlive a running collect().
StatusReport::StatusReport(Api& api, const EduroamIdentities& wifi, QTimeZone zone)
    : m_api(api)
    , m_wifi(wifi)
    , m_zone(std::move(zone)) {}

QCoro::Task<StatusFacts> StatusReport::collect(QDateTime now) const {
    StatusFacts facts;
    // The keyring's records and NetworkManager's connections are asked for at once: each answer is a
    // few round trips on its own bus, and a helpdesk's script may run this often. They are awaited in
    // the order of the report, so that a failure names the same cause as before.
    auto identitiesReading = m_wifi.read();
    // A QCoro task starts when it is called and runs up to its first suspension. These calls
    // therefore overlap, and the awaits below just pick up the answers.
    auto refreshReading = SecretStore::read(SecretStoreKeys::refreshToken);
    auto accessReading = SecretStore::read(SecretStoreKeys::accessToken);
    auto profileReading = m_api.getLocalUserPFXProfile();
    // Only whether the tokens are there: their values are dropped at once.
    for (auto* reading : {&refreshReading, &accessReading}) {
        // The loop goes over pointers because a task can be moved but not copied. The refresh
        // token comes first, then the access token.
        auto token = co_await std::move(*reading);
        // One token is enough: a stored refresh token without an access token still counts as a
        // session.
        facts.sessionStored = facts.sessionStored || token.has_value();
        if (token) {
            wipeSecret(*token);
        }
    }
    const auto profile = co_await std::move(profileReading);
    if (profile) {
        // Days and expiry use the same now, so they fit together: a profile that ended at 08:00
        // has, at 12:00 that day, 0 days left and is expired. The initialisers must keep the order
        // of the struct's fields.
        facts.profile = StatusFacts::DeviceProfile{
            .name = profile->name,
            .serial = profile->serial,
            .validUntil = profile->expirationTime,
            .daysLeft = daysUntilExpiry(profile->expirationTime, now, m_zone),
            .expired = profileHasExpired(profile->expirationTime, now),
            .notYetValid = startInTheFuture(*profile, now).has_value(),
        };
    }
    const QStringList identities = co_await std::move(identitiesReading);
    // An empty serial number has to be excluded, since contains() finds an empty string in any
    // text and each identity would then match.
    if (profile && !profile->serial.isEmpty()) {
        for (const QString& identity : identities) {
            // Case is ignored because hexadecimal digits can be written either way: 0a1f is found
            // in an identity with 0A1F. Once a match is found, later identities cannot undo it.
            facts.eduroamConnection =
                facts.eduroamConnection || identity.contains(profile->serial, Qt::CaseInsensitive);
        }
    }
    co_return facts;
}
