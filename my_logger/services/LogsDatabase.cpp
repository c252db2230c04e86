#include "my_logger/services/LogsDatabase.h"

#include "BuildConfig.h"
#include "my_logger/core/DataDirectory.h"
#include "my_logger/services/LogsConfiguration.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <errno.h>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <simdjson.h>
#include <stdexcept>
#include <thread>
#include <variant>

namespace {

// Trivially destructible, so it stays readable after the instance is gone at exit.
std::atomic<bool> instanceDestroyed{false};

constexpr std::size_t maxRecordsPerWrite = 4096;

// How long the writer stays ready for more records after it has written some before it sleeps until
// woken. Records logged within this time are stored (and their lines flushed to standard output) at its
// end, one write for all of them; a kill loses at most these.
constexpr std::chrono::milliseconds dozeTime{10};

// A stored record, read straight from the file's text.
Log readLog(std::int64_t, DocumentDatabase::ValueView value) {
    if (const auto* element = std::get_if<const simdjson::dom::element*>(&value)) {
        return Log::fromSimdjson(**element);
    }
    return Log::fromJson(*std::get<const nlohmann::ordered_json*>(value));
}

} // namespace

struct LogsDatabase::Worker {
    struct Insert {
        Log log;
        std::shared_ptr<QPromise<std::int64_t>> promise; // null when nobody waits
    };
    using Task = std::function<void(Worker&)>;
    using Operation = std::variant<Insert, Task>;

    Worker()
        : thread([this] { run(); }) {}

    ~Worker() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    // Puts an operation on the queue. A record nobody waits for wakes the writer only when it sleeps
    // without a time limit; while it dozes after recent work, the record waits for the end of the doze,
    // so that a log call costs no system call. Anything awaited wakes it at once.
    void enqueue(Operation operation) {
        const bool awaited =
            !std::holds_alternative<Insert>(operation) || std::get<Insert>(operation).promise != nullptr;
        bool notify = false;
        {
            const std::lock_guard lock(mutex);
            queue.push_back(std::move(operation));
            if (awaited) {
                urgent = true;
            }
            notify = waiting && (sleeping || awaited || queue.size() >= maxRecordsPerWrite);
        }
        if (notify) {
            wake.notify_one();
        }
    }

    // Queues `work` and gives the future of its result or exception.
    template <typename T, typename Work>
    QFuture<T> submit(Work work) {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        enqueue(Task([promise, work = std::move(work)](Worker& worker) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    work(worker);
                } else {
                    promise->addResult(work(worker));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        }));
        return future;
    }

    // Everything below runs on the writer thread only.

    void run() {
        pthread_setname_np(pthread_self(), "log-writer");
        // A background thread: waking it must not preempt the thread that logs.
        const sched_param background{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &background);
        std::deque<Operation> batch;
        std::unique_lock lock(mutex);
        for (;;) {
            if (queue.empty() && !stopping) {
                // Doze: records logged meanwhile gather without waking this thread.
                waiting = true;
                wake.wait_for(lock, dozeTime,
                              [this] { return urgent || stopping || queue.size() >= maxRecordsPerWrite; });
                if (queue.empty() && !stopping) {
                    sleeping = true;
                    wake.wait(lock, [this] { return !queue.empty() || stopping; });
                    sleeping = false;
                }
                waiting = false;
            }
            if (queue.empty()) {
                return; // stopping, and everything is done
            }
            batch.swap(queue);
            urgent = false;
            lock.unlock();
            for (std::size_t i = 0; i < batch.size();) {
                if (std::holds_alternative<Insert>(batch[i])) {
                    std::size_t end = i;
                    while (end < batch.size() && end - i < maxRecordsPerWrite &&
                           std::holds_alternative<Insert>(batch[end])) {
                        ++end;
                    }
                    storeRecords(batch, i, end);
                    i = end;
                } else {
                    std::get<Task>(batch[i])(*this);
                    ++i;
                }
            }
            batch.clear();
            // The logger prints its lines without flushing standard output; they leave with the records.
            std::fflush(stdout);
            lock.lock();
        }
    }

    // The opening (_setup): run by the first operation that needs the database.
    DocumentDatabase& database() {
        if (!setupDone) {
            setupDone = true;
            try {
                const auto directory = applicationDataDirectory(BuildConfig::appId, currentExecutableName());
                opened.emplace(
                    DocumentDatabase::open(directory / fileName, "timeInMillis",
                                           [this](const std::string& problem) { report(problem); }));
            } catch (const std::exception& error) {
                openFailure = error.what();
                report("cannot open the log database (" + openFailure +
                       "); log records are printed to standard output only");
            }
        }
        if (!opened) {
            throw std::runtime_error("The log database is not available: " + openFailure);
        }
        return *opened;
    }

    void storeRecords(std::deque<Operation>& batch, std::size_t begin, std::size_t end) {
        std::vector<nlohmann::ordered_json> values;
        values.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            values.push_back(std::get<Insert>(batch[i]).log.toJson());
        }
        std::vector<std::int64_t> keys;
        std::exception_ptr failure;
        try {
            DocumentDatabase& target = database();
            try {
                keys = target.addAll(storeName, values);
            } catch (const std::exception& error) {
                report(std::string("cannot store log records (") + error.what() +
                       "); they are printed to standard output only");
                throw;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        for (std::size_t i = begin; i < end; ++i) {
            const auto& promise = std::get<Insert>(batch[i]).promise;
            if (!promise) {
                continue;
            }
            if (failure) {
                promise->setException(failure);
            } else {
                promise->addResult(keys[i - begin]);
            }
            promise->finish();
        }
    }

    // Reports the first problem of the log database on standard error; later ones stay quiet.
    void report(const std::string& problem) {
        if (problemReported) {
            return;
        }
        problemReported = true;
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, problem.c_str());
        std::fflush(stderr);
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Operation> queue;
    bool waiting = false;  // in one of the two waits below
    bool sleeping = false; // waiting without a time limit: any operation has to wake it
    bool urgent = false;   // something queued is awaited
    bool stopping = false;

    bool setupDone = false;
    std::optional<DocumentDatabase> opened;
    std::string openFailure;
    bool problemReported = false;

    std::thread thread; // last: starts after everything above exists
};

LogsDatabase::LogsDatabase() {
    // Records read back on the writer thread consult the configuration; make sure it outlives this.
    static_cast<void>(LogsConfiguration::instance());
    m_worker = std::make_unique<Worker>();
}

LogsDatabase::~LogsDatabase() {
    instanceDestroyed = true;
    m_worker.reset(); // finishes the queued operations
}

LogsDatabase& LogsDatabase::instance() {
    static LogsDatabase _singleton;
    return _singleton;
}

bool LogsDatabase::closed() {
    return instanceDestroyed;
}

QCoro::Task<QString> LogsDatabase::database() {
    QFuture<QString> future = m_worker->submit<QString>(
        [](Worker& worker) { return QString::fromStdString(worker.database().path().string()); });
    co_return co_await future;
}

QCoro::Task<std::int64_t> LogsDatabase::insert(Log log) {
    auto promise = std::make_shared<QPromise<std::int64_t>>();
    QFuture<std::int64_t> future = promise->future();
    promise->start();
    m_worker->enqueue(Worker::Insert{std::move(log), std::move(promise)});
    co_return co_await future;
}

void LogsDatabase::startInsert(Log log) {
    m_worker->enqueue(Worker::Insert{std::move(log), nullptr});
}

QCoro::Task<std::vector<Log>> LogsDatabase::select(std::vector<DocumentDatabase::Criterion> criteria) {
    QFuture<std::vector<Log>> future = m_worker->submit<std::vector<Log>>(
        [criteria](Worker& worker) { return worker.database().findAs<Log>(storeName, criteria, readLog); });
    // Awaited as a QFuture<void> (which passes on a failure), so that the records are moved out
    // instead of copied.
    QFuture<void> finished(future);
    co_await finished;
    co_return future.takeResult();
}

QCoro::Task<std::size_t> LogsDatabase::delete_(std::vector<DocumentDatabase::Criterion> criteria) {
    QFuture<std::size_t> future = m_worker->submit<std::size_t>(
        [criteria](Worker& worker) { return worker.database().remove(storeName, criteria); });
    co_return co_await future;
}

void LogsDatabase::startDelete(std::vector<DocumentDatabase::Criterion> criteria) {
    m_worker->enqueue(Worker::Task([criteria = std::move(criteria)](Worker& worker) {
        try {
            worker.database().remove(storeName, criteria);
        } catch (const std::exception& error) {
            worker.report(std::string("cannot delete log records: ") + error.what());
        }
    }));
}

void LogsDatabase::reopenForTests() {
    m_worker->enqueue(Worker::Task([](Worker& worker) {
        worker.opened.reset();
        worker.setupDone = false;
        worker.openFailure.clear();
        worker.problemReported = false;
    }));
}
