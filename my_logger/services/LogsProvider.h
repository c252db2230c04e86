#pragma once

#include "my_logger/models/Log.h"
#include "my_logger/models/LogConfig.h"
#include "my_logger/models/LogFilter.h"

#include <QCoroTask>
#include <optional>
#include <vector>

// The front through which the program writes, reads and deletes log records. A single process-wide
// object without state, created on first use.
class LogsProvider {
public:
    static const LogsProvider& instance();

    const LogConfig& config() const;

    // Applies the level threshold; an accepted record is printed to standard output (its text form and
    // one more line break) and its insertion into the log database is started, not awaited. Standard
    // output is flushed at once for warnings and worse (and once the database is closed at exit),
    // otherwise by the database's writer when it has stored the record.
    void write(Log log) const;

    // Every record recorded after 1 January 2000, oldest first.
    QCoro::Task<std::vector<Log>> getAll() const;

    // Starts deleting the records that match the filter and returns at once.
    void deleteByFilter(const LogFilter& filter) const;

private:
    LogsProvider() = default;

    // A level is accepted when it ranks at least minLogLevel and activeLogLevels contains minLogLevel.
    bool _isLogLevelValid(std::optional<LogLevel> level) const;
};
