#pragma once

#include "my_logger/core/CallerLocation.h"
#include "my_logger/models/LogLevel.h"

#include <QString>
#include <exception>
#include <optional>

// The logging front end. Each call builds one record with the calling class and method, applies the
// level threshold, prints the record to standard output and starts storing it in the log database.
// A call never waits for the disk and never reports a failure to its caller.
class MyLogger {
public:
    static void info(const QString& message, CallerLocation caller = CallerLocation::current());
    static void warning(const QString& message, CallerLocation caller = CallerLocation::current());
    static void error(const QString& message, CallerLocation caller = CallerLocation::current());

    // Records a caught error (its what() is the text form; may be null) with a message at the given
    // level, and the stack trace when one is given. Levels OFF and ALL record nothing.
    static void log(const std::exception_ptr& error, const QString& message, LogLevel level,
                    const std::optional<QString>& stacktrace = std::nullopt,
                    CallerLocation caller = CallerLocation::current());

private:
    static void _log(const QString& message, LogLevel level, std::optional<QString> exception,
                     std::optional<QString> stacktrace, const CallerLocation& caller);
};

// The text form of a caught error: what() for a std::exception, a fixed text for anything else; absent
// for a null pointer.
std::optional<QString> errorText(const std::exception_ptr& error);
