#pragma once

#include "velumi_connect_desktop/actions/ShowInFolder.h"

#include <QCoroTask>
#include <QString>

class LogsProvider;

// The name of the exported log file: "velumi_connect_log_" + the local time in the log's time format
// with every ":" replaced by "_" + ".log".
QString logExportFileName(const QString& logTime);

// The log export of the settings page: every record of the log store, one text form a line, into a new
// file in the user's download folder. The file is written on a pool thread. The written file can then
// be shown in the desktop's file manager.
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

    explicit LogExportAction(const LogsProvider& logs, ShowInFolder showInFolder = ShowInFolder());

    // Never throws; a failure is logged at ERROR with its stack trace. The file is readable by the
    // user only (it holds serial numbers, profile names and error texts) and is created also when the
    // log is empty, so that the path the screen names exists.
    QCoro::Task<Outcome> run() const;

    // Shows the exported file `path` in the file manager ("Show in folder"). Never throws; false (and
    // an ERROR record) when neither the file manager nor xdg-open took it.
    QCoro::Task<bool> showInFolder(QString path);

private:
    const LogsProvider& m_logs;
    ShowInFolder m_showInFolder;
};
