/*
 * Builds one log record per call and hands it to LogsProvider. The public methods differ only in
 * level and error details and meet in _log, which adds the caller's names and the time. The parsed
 * names are kept per thread, so repeated calls from one function skip the parsing.
 */
#include "my_logger/models/MyLogger.h"

#include "my_logger/core/CallerName.h"
#include "my_logger/core/Utils.h"
#include "my_logger/services/LogsConfiguration.h"
#include "my_logger/services/LogsProvider.h"

#include <stdexcept>
#include <unordered_map>

namespace {

struct CallerTexts {
    QString className;
    QString methodName;
};

// The caller's names, parsed once per calling function: its name is a text of the program's own, so
// the same pointer always names the same function.
const CallerTexts& callerTexts(const char* functionName) {
    // One map per thread, so no lock is needed. A returned reference stays valid when other
    // entries are added, but not after the clear below.
    thread_local std::unordered_map<const char*, CallerTexts> known;
    const auto found = known.find(functionName);
    if (found != known.end()) {
        return found->second;
    }
    // Checked only on a miss: with 4096 names held, the next new one empties the map and becomes
    // its sole entry.
    if (known.size() >= 4096) {
        known.clear(); // bounded; a program has far fewer logging functions
    }
    const CallerName name = parseCallerName(functionName);
    return known
        .emplace(functionName,
                 CallerTexts{QString::fromStdString(name.className), QString::fromStdString(name.methodName)})
        .first->second;
}

} // namespace

void MyLogger::info(const QString& message, CallerLocation caller) {
    _log(message, LogLevel::INFO, std::nullopt, std::nullopt, caller);
}

void MyLogger::warning(const QString& message, CallerLocation caller) {
    _log(message, LogLevel::WARNING, std::nullopt, std::nullopt, caller);
}

void MyLogger::error(const QString& message, CallerLocation caller) {
    _log(message, LogLevel::ERROR, std::nullopt, std::nullopt, caller);
}

void MyLogger::log(const std::exception_ptr& error, const QString& message, LogLevel level,
                   const std::optional<QString>& stacktrace, CallerLocation caller) {
    // Returns before the error text is built. The other public methods pass fixed levels and need
    // no such check.
    if (level == LogLevel::OFF || level == LogLevel::ALL) {
        return;
    }
    _log(message, level, errorText(error), stacktrace, caller);
}

void MyLogger::_log(const QString& message, LogLevel level, std::optional<QString> exception,
                    std::optional<QString> stacktrace, const CallerLocation& caller) {
    try {
        // Inside the try because parsing and building texts can throw too, for instance when
        // memory runs out.
        const CallerTexts& name = callerTexts(caller.function_name());
        const QString timestamp = Utils::getCurrentTime(LogsConfiguration::instance().config);
        const std::int64_t timeInMillis = Utils::getCurrentTimeInMillis();
        LogsProvider::instance().write(Log(name.className, name.methodName, message, timestamp,
                                           std::move(exception), std::nullopt, timeInMillis, level,
                                           std::move(stacktrace)));
    } catch (...) {
        // Logging never fails its caller.
    }
}

std::optional<QString> errorText(const std::exception_ptr& error) {
    if (!error) {
        return std::nullopt;
    }
    // An exception_ptr gives no direct access to its object, so it is rethrown here and caught by
    // type.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error (not derived from std::exception)");
    }
}
