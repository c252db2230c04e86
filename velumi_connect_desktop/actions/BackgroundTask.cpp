/*
 * Logs a background task's failure with the stack trace of this call and the location the caller
 * passed in.
 */
#include "velumi_connect_desktop/actions/BackgroundTask.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"

namespace background_task {

void logFailure(const std::exception_ptr& failure, const QString& failureText, const CallerLocation& caller) {
    MyLogger::log(failure, failureText, LogLevel::ERROR, StackTrace::current(), caller);
}

} // namespace background_task
