/*
 * Logs the start of the pruning, then asks LogsProvider to delete by an upper time bound alone.
 */
#include "my_logger/services/LogPruning.h"

#include "my_logger/models/LogFilter.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsProvider.h"

#include <chrono>

void pruneOldLogs(const QDateTime& now) {
    MyLogger::info(QStringLiteral("Removing logs older than 1 Week"));
    constexpr std::chrono::microseconds oneWeek{604'800'000'000};
    LogFilter filter;
    // addMSecs takes milliseconds, so 604,800,000,000 µs become -604,800,000 ms.
    filter.endDateTime =
        now.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(-oneWeek).count());
    LogsProvider::instance().deleteByFilter(filter);
}
