// The journal lines that the connection check knows: each known failure of NetworkManager and
// wpa_supplicant, as `journalctl -o json` prints it, with the cause it gives, and unrelated lines that
// give none.

#include "velumi_wifi/JournalCauses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>

using wifi::JournalEvent;

namespace {

// One entry as journalctl -o json prints it (a subset of the fields it always has).
QByteArray entry(const QString& unit, const QString& identifier, const QJsonValue& message,
                 const char* realtime = "1767340800123456") {
    // The numbers are strings, as journalctl prints its fields. `message` is a JSON value and not
    // a string, because a fixture may also need an array of bytes or null there. `realtime` counts
    // microseconds since 1970.
    const QJsonObject object{
        {QStringLiteral("__CURSOR"), QStringLiteral("s=5b1e;i=1a2b;b=9c0d;m=3e8;t=5f1;x=77")},
        {QStringLiteral("__REALTIME_TIMESTAMP"), QString::fromLatin1(realtime)},
        {QStringLiteral("__MONOTONIC_TIMESTAMP"), QStringLiteral("81234567")},
        {QStringLiteral("_BOOT_ID"), QStringLiteral("0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e")},
        {QStringLiteral("PRIORITY"), QStringLiteral("4")},
        {QStringLiteral("SYSLOG_FACILITY"), QStringLiteral("3")},
        {QStringLiteral("SYSLOG_IDENTIFIER"), identifier},
        {QStringLiteral("_SYSTEMD_UNIT"), unit},
        {QStringLiteral("_PID"), QStringLiteral("812")},
        {QStringLiteral("MESSAGE"), message},
    };
    // Compact form keeps the entry on a single line, since journalctl -o json writes one entry per
    // line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An entry under NetworkManager's unit and identifier. supplicant() does the same for
// wpa_supplicant, so a fixture states its source by the helper it calls.
QByteArray networkManager(const char* message) {
    return entry(QStringLiteral("NetworkManager.service"), QStringLiteral("NetworkManager"),
                 QString::fromUtf8(message));
}

QByteArray supplicant(const char* message) {
    return entry(QStringLiteral("wpa_supplicant.service"), QStringLiteral("wpa_supplicant"),
                 QString::fromUtf8(message));
}

// One journal line with the outcome it must have. An empty `event` means that the line must give
// no finding at all, which is different from giving an unexpected one.
struct Fixture {
    // Shown as the trace of a failure, since the loop runs through all the fixtures in a single
    // test.
    const char* what;
    QByteArray line;
    std::optional<JournalEvent> event;
};

// A cause that the journal words in several ways has a fixture for each wording, so that losing
// one of them is noticed even while the others still match.
std::vector<Fixture> fixtures() {
    // Some of the unrelated lines are near misses on purpose. The one with error 21 begins like
    // those with errors 20 and 2 and differs in the number and its text, so a match on
    // "Certificate verification failed" alone would fail the test. The slow association shares the
    // "Activation: (wifi)" part with two known failures.
    return {
        {"the CA does not anchor the chain: error 20",
         supplicant("TLS: Certificate verification failed, error 20 (unable to get local issuer certificate) "
                    "depth 0 for '/CN=radius.velumi.org'"),
         JournalEvent::caDoesNotAnchorChain},
        {"the CA does not anchor the chain: error 2",
         supplicant(
             "TLS: Certificate verification failed, error 2 (unable to get issuer certificate) depth 1 "
             "for '/CN=velumi RADIUS intermediate'"),
         JournalEvent::caDoesNotAnchorChain},
        {"the CA does not anchor the chain: the supplicant's event",
         supplicant("wlp2s0: CTRL-EVENT-EAP-TLS-CERT-ERROR reason=1 depth=0 subject='/CN=radius.velumi.org' "
                    "err='unable to get local issuer certificate'"),
         JournalEvent::caDoesNotAnchorChain},
        {"a private connection with ca-path",
         networkManager(
             "<warn>  [1767340800.1234] device (wlp2s0): Activation: (wifi) failed: ca-path is not "
             "supported for private connections"),
         JournalEvent::caPathRefused},
        {"files the user cannot read",
         networkManager(
             "<warn>  [1767340800.1234] device (wlp2s0): Activation: (wifi) could not read files for "
             "private connection: Failed to open file \"/home/ana/.local/share/org.velumi.Connect/"
             "wifi/2f1c-ca.pem\": Permission denied"),
         JournalEvent::filesUnreadable},
        {"no key password: the reason's text",
         networkManager(
             "<info>  [1767340801.5000] device (wlp2s0): Activation: failed for connection 'eduroam': "
             "Secrets were required, but not provided"),
         JournalEvent::secretsRequired},
        {"no key password: the state change",
         networkManager(
             "<info>  [1767340801.5000] device (wlp2s0): state change: need-auth -> failed (reason "
             "'no-secrets', sys-iface-state: 'managed')"),
         JournalEvent::secretsRequired},
        {"the server does not know the certificate's issuer",
         supplicant("SSL: SSL3 alert: read (remote end reported an error):fatal:unknown CA"),
         JournalEvent::serverRefusesCertificate},
        {"the server has revoked the certificate",
         supplicant("SSL: SSL3 alert: read (remote end reported an error):fatal:certificate revoked"),
         JournalEvent::serverRefusesCertificate},
        {"the server speaks only TLS 1.0/1.1",
         supplicant(
             "OpenSSL: openssl_handshake - SSL_connect error:0A000102:SSL routines::unsupported protocol"),
         JournalEvent::serverOldTls},
        {"a server certificate for another name",
         supplicant(
             "wlp2s0: CTRL-EVENT-EAP-TLS-CERT-ERROR reason=5 depth=0 subject='/CN=radius.elsewhere.example' "
             "err='Domain mismatch'"),
         JournalEvent::serverNameMismatch},
        {"a server certificate for another name: none of the names matched",
         supplicant("TLS: None of the dNSName(s) matched"), JournalEvent::serverNameMismatch},
        {"the supplicant authenticated",
         supplicant("wlp2s0: CTRL-EVENT-EAP-SUCCESS EAP authentication completed successfully"),
         JournalEvent::connected},
        {"the device was activated",
         networkManager(
             "<info>  [1767340802.0000] device (wlp2s0): Activation: successful, device activated."),
         JournalEvent::connected},
        {"a known failure in a message that is not UTF-8 (journalctl prints its bytes)",
         entry(QStringLiteral("wpa_supplicant.service"), QStringLiteral("wpa_supplicant"),
               [] {
                   // The byte 0xE9 before "seau" is not valid UTF-8, and for such a message
                   // journalctl prints an array of numbers in place of a string. The reader has to
                   // turn the array back into text before it can find the error.
                   QJsonArray bytes;
                   for (const char c :
                        QByteArray("TLS: Certificate verification failed, error 20 for '/CN=r\xe9seau'")) {
                       // The cast keeps bytes above 127 positive: where char is signed, 0xE9 would
                       // otherwise go into the array as -23 and not as 233.
                       bytes.append(static_cast<unsigned char>(c));
                   }
                   return bytes;
               }()),
         JournalEvent::caDoesNotAnchorChain},
        // Unrelated lines.
        {"another verification error (the leaf cannot be verified)",
         supplicant("TLS: Certificate verification failed, error 21 (unable to verify the first certificate) "
                    "depth 0"),
         std::nullopt},
        {"a scan", supplicant("wlp2s0: CTRL-EVENT-SCAN-RESULTS"), std::nullopt},
        {"NetworkManager's state",
         networkManager("<info>  [1767340803.0000] manager: NetworkManager state is now CONNECTED_SITE"),
         std::nullopt},
        {"an association that took long",
         networkManager(
             "<warn>  [1767340800.9000] device (wlp2s0): Activation: (wifi) association took too long"),
         std::nullopt},
        {"an entry without a message",
         entry(QStringLiteral("NetworkManager.service"), QStringLiteral("NetworkManager"), QJsonValue()),
         std::nullopt},
        {"a line that is no JSON", QByteArray("-- No entries --"), std::nullopt},
    };
}

TEST(JournalCausesTest, EachKnownLineGivesItsCauseAndUnrelatedLinesNone) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.what);
        // Each line is read on its own, so a finding can only come from the fixture at hand.
        const QList<wifi::JournalFinding> findings = wifi::journalFindings({fixture.line});
        if (!fixture.event) {
            // The message after << is evaluated only when the check fails, and then the list has
            // an element, so front() is valid there.
            EXPECT_TRUE(findings.isEmpty()) << findings.front().message.toStdString();
            // Skips the checks below, which read the value of `event` and would do so on an empty
            // optional.
            continue;
        }
        // Exactly one finding: a line that matched two causes would fail as well. The check is
        // fatal because front() needs an element, so a failure also ends the loop for the
        // remaining fixtures.
        ASSERT_EQ(findings.size(), 1);
        EXPECT_EQ(findings.front().event, *fixture.event);
    }
}

TEST(JournalCausesTest, FindingsKeepTheJournalsOrderWithTheirTimes) {
    // Two known lines with an unrelated one between them, an hour apart: 1767344400 - 1767340800 =
    // 3600 seconds. The scan has to drop out without disturbing the order or the times of the
    // other two.
    const QList<wifi::JournalFinding> findings = wifi::journalFindings({
        entry(QStringLiteral("wpa_supplicant.service"), QStringLiteral("wpa_supplicant"),
              QStringLiteral("SSL: SSL3 alert: read (remote end reported an error):fatal:unknown CA"),
              "1767340800000000"),
        supplicant("wlp2s0: CTRL-EVENT-SCAN-RESULTS"),
        entry(QStringLiteral("wpa_supplicant.service"), QStringLiteral("wpa_supplicant"),
              QStringLiteral("wlp2s0: CTRL-EVENT-EAP-SUCCESS EAP authentication completed successfully"),
              "1767344400000000"),
    });
    // Fatal, since the checks below index both elements.
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[0].event, JournalEvent::serverRefusesCertificate);
    // 1767340800000000 microseconds are 1767340800 seconds, which is 08:00 UTC on 2 January 2026.
    // Reading the field as milliseconds or seconds would give a date far off. QDateTime compares
    // moments, so a finding that holds the same moment in local time would be equal too.
    EXPECT_EQ(findings[0].time, QDateTime(QDate(2026, 1, 2), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(findings[1].event, JournalEvent::connected);
    // The time of the third entry, not of the second: a finding takes the timestamp of its own
    // line, even after a line that gave nothing.
    EXPECT_EQ(findings[1].time, QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC));
}

} // namespace
