/*
 * Exports the stored log to a text file in the download folder. run() finds the folder, fixes the
 * file's path, reads the records and hands them to writeLogFile() on a pool thread; its Outcome
 * tells the screen which stage was reached.
 */
#include "velumi_connect_desktop/actions/LogExportAction.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/core/Utils.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/DownloadDirectory.h"
#include "platform/RunOnPool.h"

#include <QCoroFuture>
#include <QFile>
#include <stdexcept>
#include <vector>

namespace {

// Appends the records' text forms to the file at `path` (created readable by the user only).
void writeLogFile(const QString& path, const std::vector<Log>& logs) {
    QFile file(path);
    // Append never shortens a file already at `path`; new lines go after its content. Opening also
    // creates the file, so an empty log still leaves one although the loop below does nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw std::runtime_error("Cannot open " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    for (const Log& log : logs) {
        const QByteArray text = (log.toString() + QLatin1Char('\n')).toUtf8();
        if (file.write(text) != text.size()) {
            throw std::runtime_error("Cannot write " + path.toStdString() + ": " +
                                     file.errorString().toStdString());
        }
    }
    // Buffered data may fail only when it is flushed, so success is not reported before this has
    // passed.
    if (!file.flush()) {
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
}

} // namespace

QString logExportFileName(const QString& logTime) {
    // replace() changes the string in place, hence the copy of the const argument. "2027-01-02
    // 08:10:00.123" gives "velumi_connect_log_2027-01-02 08_10_00.123.log"; the space stays.
    return QStringLiteral("velumi_connect_log_") +
           QString(logTime).replace(QLatin1Char(':'), QLatin1Char('_')) + QStringLiteral(".log");
}

LogExportAction::LogExportAction(const LogsProvider& logs, ShowInFolder showInFolder)
    : m_logs(logs)
    , m_showInFolder(std::move(showInFolder)) {}

QCoro::Task<bool> LogExportAction::showInFolder(QString path) {
    return m_showInFolder.show(std::move(path));
}

QCoro::Task<LogExportAction::Outcome> LogExportAction::run() const {
    // The log store outlives every export; this object may go first (its owner's end).
    const LogsProvider& logs = m_logs;
    using Kind = Outcome::Kind;
    auto lookup = DownloadDirectory::find();
    const std::optional<QString> directory = co_await std::move(lookup);
    if (!directory) {
        MyLogger::log(nullptr, QStringLiteral("No download directory for the log export"), LogLevel::ERROR,
                      StackTrace::current());
        co_return Outcome{Kind::noDownloadFolder, {}, {}};
    }
    // Worked out before the try because the writeFailed outcome after it names the same path.
    const QString path =
        *directory + QLatin1Char('/') + logExportFileName(Utils::getCurrentTime(logs.config()));
    try {
        auto reading = logs.getAll();
        std::vector<Log> records = co_await std::move(reading);
        // The lambda owns its data, so the worker does not depend on this coroutine's locals. The
        // records are moved because nothing here needs them again; the path is copied because the
        // outcome does.
        auto writing = runOnPool([path, records = std::move(records)] { writeLogFile(path, records); });
        co_await std::move(writing);
        co_return Outcome{Kind::exported, path, *directory};
    } catch (...) {
        // What was written stays in the file; the records stay in the log.
        MyLogger::log(std::current_exception(), QStringLiteral("Error exporting the log file"),
                      LogLevel::ERROR, StackTrace::current());
    }
    co_return Outcome{Kind::writeFailed, path, *directory};
}
