#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// The user's download directory as the desktop names it: the first line that the user-directory tool
// prints for "xdg-user-dir DOWNLOAD" (the tool reads ~/.config/user-dirs.dirs and falls back to the
// home directory).
class DownloadDirectory {
public:
    static inline const QString tool = QStringLiteral("xdg-user-dir");

    // The directory, or nothing when the tool cannot be started (not installed), does not end within
    // the time limit, or prints an empty first line.
    static QCoro::Task<std::optional<QString>>
    find(std::chrono::milliseconds timeLimit = std::chrono::seconds(5));
};

// The first line of the tool's output, without its line break; nothing when that line is empty.
std::optional<QString> firstLineOfToolOutput(const QByteArray& output);
