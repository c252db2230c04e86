/*
 * Gathers facts about this computer and the stored log into one plain text and saves it to the
 * download folder. save() drives the work: it finds the folder, collects version, os-release text,
 * time and log lines around the caller's connection check, and passes them to
 * helpdeskReportText(), which only lays out the text and touches no file. A missing folder or an
 * exception inside its try block ends as an empty result after an ERROR record, so callers test
 * the optional.
 */
#include "velumi_connect_desktop/actions/HelpdeskReport.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/core/Utils.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/DownloadDirectory.h"
#include "platform/OsRelease.h"
#include "velumi_connect_desktop/VersionText.h"

#include <QFile>
#include <stdexcept>

namespace {

// Tries the candidate paths in order and returns the first file that opens, even an empty one.
// When none opens, a placeholder line stands in, so the report's section still has text.
QString readOsRelease() {
    for (const QString& path : defaultOsReleaseFiles()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            return QString::fromUtf8(file.readAll());
        }
    }
    return QStringLiteral("(no os-release file)\n");
}

} // namespace

QString helpdeskReportText(const HelpdeskReportFacts& facts) {
    QString text;
    text += QStringLiteral("velumi connection report\n");
    text += QStringLiteral("Created: %1\n").arg(facts.created);
    text += QStringLiteral("Version: %1\n").arg(facts.version);
    text += QStringLiteral("NetworkManager: %1\n")
                .arg(facts.check.networkManagerVersion.isEmpty() ? QStringLiteral("not reachable")
                                                                 : facts.check.networkManagerVersion);
    text += QStringLiteral("\n== Distribution (os-release)\n") + facts.osRelease;
    // The os-release text is copied verbatim and may lack a final newline. Adding one keeps the
    // blank line before the next heading, whose literal starts with a newline of its own: "ID=x"
    // becomes "ID=x", an empty line, then the heading.
    if (!facts.osRelease.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("\n== Connection check\n") + connectionCheckText(facts.check);
    text += QStringLiteral("\n== Log\n");
    for (const QString& line : facts.logLines) {
        text += line + QLatin1Char('\n');
    }
    return text;
}

// Milliseconds are dropped, so two reports made within one second share a name; as save() opens
// with Truncate, the later one replaces the earlier.
QString HelpdeskReport::fileName(const QDateTime& localTime) {
    return QStringLiteral("velumi_connect_report_%1.txt")
        .arg(localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}

QCoro::Task<std::optional<QString>> HelpdeskReport::save(const LogsProvider& logs,
                                                         ConnectionCheckReport check) {
    try {
        auto lookup = DownloadDirectory::find();
        const std::optional<QString> directory = co_await std::move(lookup);
        if (!directory) {
            MyLogger::log(nullptr, QStringLiteral("No download directory for the helpdesk report"),
                          LogLevel::ERROR, StackTrace::current());
            co_return std::nullopt;
        }
        // The log lines stay empty here because reading them suspends the coroutine; they are
        // filled in below. `check` is this coroutine's own parameter, so it can be moved from.
        HelpdeskReportFacts facts{
            .version = versionText(),
            .osRelease = readOsRelease(),
            .created = Utils::getCurrentTime(logs.config()),
            .check = std::move(check),
            .logLines = {},
        };
        auto reading = logs.getAll();
        for (const Log& log : co_await std::move(reading)) {
            facts.logLines << log.toString();
        }
        const QString path = *directory + QLatin1Char('/') + fileName(QDateTime::currentDateTime());
        // It holds serial numbers, profile names and error texts: readable by the user only.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw std::runtime_error("Cannot open " + path.toStdString() + ": " +
                                     file.errorString().toStdString());
        }
        const QByteArray text = helpdeskReportText(facts).toUtf8();
        // QFile buffers, so a full disk may show only at the flush; both steps must succeed before
        // the path is reported. The size compared is in UTF-8 bytes, not QString characters.
        if (file.write(text) != text.size() || !file.flush()) {
            throw std::runtime_error("Cannot write " + path.toStdString() + ": " +
                                     file.errorString().toStdString());
        }
        MyLogger::info(QStringLiteral("Saved the helpdesk report to %1").arg(path));
        co_return path;
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("Error saving the helpdesk report"),
                      LogLevel::ERROR, StackTrace::current());
    }
    co_return std::nullopt;
}
