#pragma once

#include <QCoroTask>
#include <QString>

class LogsProvider;

// The name of the exported log file: "velumi_connect_log_" + the local time in the log's time format
// with every ":" replaced by "_" + ".log".
QString logExportFileName(const QString& logTime);

// The log export of the settings page: every record of the log store, one text form a line, into a new
// file in the user's download folder. The file is written on a pool thread.
class LogExportAction {
public:
    struct Outcome {
        enum class Kind {
            exported,         // `path` holds every record
            noDownloadFolder, // no tool names a download folder: nothing was written
            writeFailed,      // the file in `directory` could not be written (what was written stays)
        };
        Kind kind = Kind::writeFailed;
        QString path;      // exported: the file
        QString directory; // exported, writeFailed: the download folder
    };

    explicit LogExportAction(const LogsProvider& logs);

    // Never throws; a failure is logged at ERROR with its stack trace. The file is readable by the
    // user only (it holds serial numbers, profile names and error texts) and is created also when the
    // log is empty, so that the path the screen names exists.
    QCoro::Task<Outcome> run() const;

private:
    const LogsProvider& m_logs;
};
