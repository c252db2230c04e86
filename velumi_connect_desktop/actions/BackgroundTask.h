#pragma once

#include "my_logger/core/CallerLocation.h"

#include <QCoroTask>
#include <QString>
#include <exception>

// Starting a task that nobody awaits (a button's flow, a clean-up after an action): whatever the task
// throws is logged at ERROR with `failureText` and a stack trace, never dropped.
//
//   runInBackground(card->revoke(), QStringLiteral("The revocation flow failed"));

namespace background_task {
// Logs a failure of a task started with runInBackground.
void logFailure(const std::exception_ptr& failure, const QString& failureText, const CallerLocation& caller);

template <typename T>
QCoro::Task<> awaitLoggingFailure(QCoro::Task<T> task, QString failureText, CallerLocation caller) {
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(failure, failureText, caller);
    }
}
} // namespace background_task

template <typename T>
void runInBackground(QCoro::Task<T> task, QString failureText,
                     CallerLocation caller = CallerLocation::current()) {
    background_task::awaitLoggingFailure(std::move(task), std::move(failureText), caller);
}
