#pragma once

#include "my_logger/core/CallerLocation.h"
#include "my_logger/models/LogLevel.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <functional>

// Logs each message at most once per interval (default one minute), for messages that a caller outside
// the program can make as often as it likes (a flood of hand-overs over the bus must not fill the log
// database). A message is the key: its first call logs, the calls within the interval after it are
// dropped, the first one after that logs again.
class LogThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit LogThrottle(std::chrono::steady_clock::duration interval = std::chrono::minutes(1),
                         Clock clock = &std::chrono::steady_clock::now);

    // True when it was logged.
    bool log(LogLevel level, const QString& message, CallerLocation caller = CallerLocation::current());
    bool info(const QString& message, CallerLocation caller = CallerLocation::current()) {
        return log(LogLevel::INFO, message, caller);
    }
    bool warning(const QString& message, CallerLocation caller = CallerLocation::current()) {
        return log(LogLevel::WARNING, message, caller);
    }

private:
    const std::chrono::steady_clock::duration m_interval;
    const Clock m_clock;
    QHash<QString, std::chrono::steady_clock::time_point> m_lastLogged;
};
