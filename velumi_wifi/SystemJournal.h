#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The last day of NetworkManager's and wpa_supplicant's entries in the system journal, as
// `journalctl -o json` prints them (one JSON object per line).
class SystemJournal {
public:
    // journalctl -u NetworkManager -u wpa_supplicant --since -1d -o json --no-pager -q
    static QStringList defaultArguments();

    explicit SystemJournal(QString program = QStringLiteral("journalctl"),
                           QStringList arguments = defaultArguments(),
                           std::chrono::milliseconds timeLimit = std::chrono::seconds(10));

    // Whether the current user may read the system's entries: root, or a member of the group "adm" or
    // "systemd-journal". Others see only their own entries.
    static bool userMayRead();

    // The lines, or nothing when the user may not read the system journal, the tool is missing, fails or
    // does not end within the time limit.
    QCoro::Task<std::optional<QList<QByteArray>>> read() const;

private:
    QString m_program;
    QStringList m_arguments;
    std::chrono::milliseconds m_timeLimit;
};
