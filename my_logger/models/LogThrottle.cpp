/*
 * Forwards a message to MyLogger unless the same text was forwarded less than one interval ago by
 * the given clock.
 */
#include "my_logger/models/LogThrottle.h"

#include "my_logger/models/MyLogger.h"

LogThrottle::LogThrottle(std::chrono::steady_clock::duration interval, Clock clock)
    : m_interval(interval)
    , m_clock(std::move(clock)) {}

bool LogThrottle::log(LogLevel level, const QString& message, CallerLocation caller) {
    const auto now = m_clock();
    const auto last = m_lastLogged.constFind(message);
    // A gap of exactly one interval logs again. The level is not part of the key.
    if (last != m_lastLogged.cend() && now - *last < m_interval) {
        return false;
    }
    // Dropped calls return before this, so they do not extend the interval.
    m_lastLogged.insert(message, now);
    switch (level) {
    case LogLevel::WARNING:
        MyLogger::warning(message, caller);
        break;
    case LogLevel::ERROR:
        MyLogger::error(message, caller);
        break;
    default:
        MyLogger::info(message, caller);
        break;
    }
    return true;
}
