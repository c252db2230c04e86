#pragma once

#include "velumi_connect_desktop/actions/ConnectionCheck.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class LogsProvider;

// What goes into the report for the helpdesk; nothing secret.
struct HelpdeskReportFacts {
    QString version;   // "velumi 1.2.3"
    QString osRelease; // the os-release file as it is
    QString created;   // when the report was made, as the log writes times
    ConnectionCheckReport check;
    QStringList logLines; // the exported log, oldest first
};

// The report as one text: the version, the distribution, NetworkManager's version, the check results
// and the log.
QString helpdeskReportText(const HelpdeskReportFacts& facts);

// "Save a report for the helpdesk": writes the report with the stored log into the user's download
// folder as velumi_connect_report_<time>.txt, readable by the user only.
class HelpdeskReport {
public:
    // The file name of a report made at the given time ("2027-01-02 08:10:00.123" gives
    // "velumi_connect_report_2027-01-02_08-10-00.txt").
    static QString fileName(const QDateTime& localTime);

    // Completes with the path of the written file, or nothing when there is no download folder or the
    // file cannot be written (logged). Never throws. `logs` must outlive the task.
    static QCoro::Task<std::optional<QString>> save(const LogsProvider& logs, ConnectionCheckReport check);
};
