#pragma once

#include "my_logger/core/DocumentDatabase.h"
#include "my_logger/models/Log.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The single owner of the log database file "my_logger.db" in the application data directory
// ($XDG_DATA_HOME/org.velumi.Connect/), whose store "my_logger" holds the JSON form of every stored log
// record under an integer key.
//
// The file is read and written by a writer thread of this object, never by the caller: every operation
// is put on one queue and carried out in the order it was started, so keys follow the order of the log
// calls and a select or delete sees every insert started before it. The awaitable operations complete on
// the awaiting thread's event loop. The first operation opens the database; when that fails (the
// directory cannot be created, the file cannot be opened, another process holds it) the failure is
// reported once on standard error and every later operation fails with it at once, without blocking.
// Operations still queued when the process ends are carried out before it exits.
//
// The writer does not wake for every record: after some work it dozes for a few milliseconds, and records
// started meanwhile (nobody awaiting them) are stored together when the doze ends; only then does it sleep
// until woken by the next operation. An awaited operation wakes it at once. After each round it flushes
// standard output, where the logger prints its lines without flushing.
class LogsDatabase {
public:
    static constexpr const char* fileName = "my_logger.db";
    static constexpr const char* storeName = "my_logger";

    // The process-wide instance, created on first use.
    static LogsDatabase& instance();

    // Completes with the path of the open database file once the opening (and every operation started
    // before) is done; throws when the database cannot be opened.
    QCoro::Task<QString> database();

    // Stores the record's JSON form under a new key and completes with the key.
    QCoro::Task<std::int64_t> insert(Log log);

    // Completes with the records matching every criterion, oldest "timeInMillis" first (records without
    // it before all others), equal times in insertion order. Throws when a stored record cannot be read
    // back (for example a "logLevel" that names no level).
    QCoro::Task<std::vector<Log>> select(std::vector<DocumentDatabase::Criterion> criteria);

    // Deletes every record matching every criterion in one write; completes with their number.
    // (The name "delete" is taken by the language.)
    QCoro::Task<std::size_t> delete_(std::vector<DocumentDatabase::Criterion> criteria);

    // The same as insert and delete_, started without anyone waiting for the outcome; a failure is
    // reported once on standard error. This is what the logger uses: it costs the caller no more than
    // putting the record on the queue (and a wake-up of the writer when it has been idle for a while).
    void startInsert(Log log);
    void startDelete(std::vector<DocumentDatabase::Criterion> criteria);

    // Test hook: closes the database after the operations started so far and opens it again, reading the
    // data directory from the environment anew, for the next operation. Also re-arms the one report of
    // a failure.
    void reopenForTests();

    // True once the process-wide instance has been destroyed at exit.
    static bool closed();

    LogsDatabase(const LogsDatabase&) = delete;
    LogsDatabase& operator=(const LogsDatabase&) = delete;
    ~LogsDatabase();

private:
    struct Worker;

    LogsDatabase();

    std::unique_ptr<Worker> m_worker;
};
