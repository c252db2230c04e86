#pragma once

#include "my_logger/models/LogLevel.h"

#include <QString>
#include <exception>
#include <optional>
#include <source_location>

// The logging front end. Each call builds one record with the calling class and method, applies the
// level threshold, prints the record to standard output and starts storing it in the log database.
// A call never waits for the disk and never reports a failure to its caller.
class MyLogger {
public:
    static void info(const QString& message, std::source_location caller = std::source_location::current());
    static void warning(const QString& message,
                        std::source_location caller = std::source_location::current());
    static void error(const QString& message, std::source_location caller = std::source_location::current());

    // Records a caught error (its what() is the text form; may be null) with a message at the given
    // level, and the stack trace when one is given. Levels OFF and ALL record nothing.
    static void log(const std::exception_ptr& error, const QString& message, LogLevel level,
                    const std::optional<QString>& stacktrace = std::nullopt,
                    std::source_location caller = std::source_location::current());
};
