#include "my_logger/services/LogsProvider.h"

#include "my_logger/services/LogsConfiguration.h"
#include "my_logger/services/LogsDatabase.h"

#include <algorithm>
#include <cstdio>

const LogsProvider& LogsProvider::instance() {
    static const LogsProvider provider;
    return provider;
}

const LogConfig& LogsProvider::config() const {
    return LogsConfiguration::instance().config;
}

bool LogsProvider::_isLogLevelValid(std::optional<LogLevel> level) const {
    const LogConfig& configuration = config();
    const auto& active = configuration.activeLogLevels;
    return level && *level >= configuration.minLogLevel &&
           std::find(active.begin(), active.end(), configuration.minLogLevel) != active.end();
}

void LogsProvider::write(Log log) const {
    if (!_isLogLevelValid(log.logLevel)) {
        return;
    }
    const QByteArray line = (log.toString() + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    // The database's writer flushes standard output after it stored the record, within milliseconds.
    // Warnings and errors leave at once (with every line before them), since they may come just
    // before the process dies.
    const bool stored = !LogsDatabase::closed();
    if (!stored || *log.logLevel >= LogLevel::WARNING) {
        std::fflush(stdout);
    }
    if (stored) {
        LogsDatabase::instance().startInsert(std::move(log));
    }
}

QCoro::Task<std::vector<Log>> LogsProvider::getAll() const {
    return LogsDatabase::instance().select(LogFilter::all().generate());
}

void LogsProvider::deleteByFilter(const LogFilter& filter) const {
    LogsDatabase::instance().startDelete(filter.generate());
}
