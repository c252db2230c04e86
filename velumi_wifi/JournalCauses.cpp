#include "velumi_wifi/JournalCauses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <optional>

namespace {

// MESSAGE is a text, or an array of byte values when it is not valid UTF-8.
QString messageOf(const QJsonObject& entry) {
    const QJsonValue message = entry.value(QStringLiteral("MESSAGE"));
    if (message.isString()) {
        return message.toString();
    }
    QByteArray bytes;
    for (const QJsonValue& byte : message.toArray()) {
        bytes.append(static_cast<char>(byte.toInt()));
    }
    return QString::fromUtf8(bytes);
}

QDateTime timeOf(const QJsonObject& entry) {
    bool ok = false;
    const qint64 microseconds =
        entry.value(QStringLiteral("__REALTIME_TIMESTAMP")).toString().toLongLong(&ok);
    return ok ? QDateTime::fromMSecsSinceEpoch(microseconds / 1000, Qt::UTC) : QDateTime();
}

std::optional<wifi::JournalEvent> eventOf(const QString& message) {
    using wifi::JournalEvent;
    struct Pattern {
        QRegularExpression expression;
        JournalEvent event;
    };
    constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;
    static const Pattern patterns[] = {
        {QRegularExpression(
             QStringLiteral("certificate verification failed, error (20|2)\\b|"
                            "CTRL-EVENT-EAP-TLS-CERT-ERROR.*err='unable to get (local )?issuer "
                            "certificate'"),
             caseless),
         JournalEvent::caDoesNotAnchorChain},
        {QRegularExpression(QStringLiteral("ca-path is not supported for private connections"), caseless),
         JournalEvent::caPathRefused},
        {QRegularExpression(QStringLiteral("could not read files for private connection"), caseless),
         JournalEvent::filesUnreadable},
        {QRegularExpression(QStringLiteral("secrets were required|reason 'no-secrets'"), caseless),
         JournalEvent::secretsRequired},
        {QRegularExpression(QStringLiteral("alert.*(unknown ca|certificate revoked)"), caseless),
         JournalEvent::serverRefusesCertificate},
        {QRegularExpression(QStringLiteral("unsupported protocol"), caseless), JournalEvent::serverOldTls},
        {QRegularExpression(
             QStringLiteral("domain (suffix )?mismatch|domain (suffix )?match failed|none of the "
                            "dnsname\\(s\\) matched"),
             caseless),
         JournalEvent::serverNameMismatch},
        {QRegularExpression(QStringLiteral("CTRL-EVENT-EAP-SUCCESS|Activation: successful"), caseless),
         JournalEvent::connected},
    };
    for (const Pattern& pattern : patterns) {
        if (pattern.expression.match(message).hasMatch()) {
            return pattern.event;
        }
    }
    return std::nullopt;
}

} // namespace

namespace wifi {

QList<JournalFinding> journalFindings(const QList<QByteArray>& lines) {
    QList<JournalFinding> findings;
    for (const QByteArray& line : lines) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        const QString message = messageOf(entry);
        if (message.isEmpty()) {
            continue;
        }
        if (const std::optional<JournalEvent> event = eventOf(message)) {
            findings << JournalFinding{*event, timeOf(entry), message};
        }
    }
    return findings;
}

} // namespace wifi
