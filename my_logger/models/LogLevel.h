#pragma once

#include "my_logger/core/EnumInfo.h"

// Declared order is the ranking of the level threshold (DEBUG before TRACE on purpose).
enum class LogLevel { ALL, DEBUG, TRACE, INFO, WARNING, ERROR, SEVERE, FATAL, OFF };

template <>
struct EnumInfo<LogLevel> {
    static constexpr std::string_view typeName = "LogLevel";
    static constexpr std::array<std::string_view, 9> names{"ALL",   "DEBUG",  "TRACE", "INFO", "WARNING",
                                                           "ERROR", "SEVERE", "FATAL", "OFF"};
};
