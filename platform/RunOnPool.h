#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>

// Runs `work` on Qt's global thread pool and gives its outcome as a future: its result, or the
// exception it threw (a coroutine that awaits the future gets it rethrown; QtConcurrent::run would wrap
// any exception that is not a QException). For blocking work, such as the dynamic linker, bus calls and
// syncs to disk, that must not hold the UI thread.
template <typename Work>
QFuture<std::invoke_result_t<Work&>> runOnPool(Work work) {
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
