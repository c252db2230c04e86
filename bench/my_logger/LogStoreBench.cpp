// The cost of logging and of the log database, next to the same work done by a plain buffered append
// of the same lines (the limit to aim at).
//
// Run as build/bench/my_logger/bench_my_logger. The log lines of the program go to /dev/null, the report
// to standard output; the files live in a temporary folder (XDG_DATA_HOME points there).

#include "BuildConfig.h"
#include "my_logger/core/DocumentDatabase.h"
#include "my_logger/models/Log.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsDatabase.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

QTemporaryDir* scratch = nullptr;

fs::path scratchPath(const std::string& name) {
    return fs::path(scratch->path().toStdString()) / name;
}

// A record as the program makes them.
Log sampleRecord(std::int64_t i) {
    return Log(QStringLiteral("HomePageController"), QStringLiteral("loadProfiles"),
               QStringLiteral("Received 3 profiles from the service, device profile %1 is valid").arg(i),
               QStringLiteral("2024-03-05 07:08:09.123456"), std::nullopt, std::nullopt, 1709622489123 + i,
               LogLevel::INFO, std::nullopt);
}

std::string recordLine(std::int64_t key) {
    return R"({"key":)" + std::to_string(key) + R"(,"store":"my_logger","value":)" +
           sampleRecord(key).toJson().dump() + "}\n";
}

void waitForQueuedWrites() {
    auto opened = LogsDatabase::instance().database();
    QCoro::waitFor(opened);
}

// --- The caller's side ---------------------------------------------------------------------------------

void BM_LogCall(benchmark::State& state) {
    waitForQueuedWrites();
    std::int64_t i = 0;
    for (auto _ : state) {
        MyLogger::info(QStringLiteral("Received 3 profiles from the service"));
        ++i;
    }
    state.SetItemsProcessed(i);
    waitForQueuedWrites(); // the writer catches up after the measurement
}
BENCHMARK(BM_LogCall);

// One call at a time, the writer idle before each, so that every call has to wake it.
void BM_LogCallWriterIdle(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        waitForQueuedWrites();
        state.ResumeTiming();
        MyLogger::info(QStringLiteral("Received 3 profiles from the service"));
    }
}
BENCHMARK(BM_LogCallWriterIdle)->Iterations(20'000);

void BM_LogCallDropped(benchmark::State& state) {
    for (auto _ : state) {
        MyLogger::log(nullptr, QStringLiteral("below the threshold"), LogLevel::DEBUG);
    }
}
BENCHMARK(BM_LogCallDropped);

// --- Inserts -------------------------------------------------------------------------------------------

// Records through the writer thread, counted until they are in the file.
void BM_InsertThroughput(benchmark::State& state) {
    const auto count = state.range(0);
    std::vector<Log> records;
    for (std::int64_t i = 0; i < count; ++i) {
        records.push_back(sampleRecord(i));
    }
    waitForQueuedWrites();
    for (auto _ : state) {
        for (const Log& record : records) {
            LogsDatabase::instance().startInsert(record);
        }
        waitForQueuedWrites();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertThroughput)->Arg(10'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One write per record straight into the file, as the writer does when records come one at a time.
void BM_InsertOneByOne(benchmark::State& state) {
    const fs::path file = scratchPath("one-by-one.db");
    fs::remove(file);
    DocumentDatabase database = DocumentDatabase::open(file, "timeInMillis");
    std::int64_t i = 0;
    for (auto _ : state) {
        database.add("my_logger", sampleRecord(i++).toJson());
    }
    state.SetItemsProcessed(i);
}
BENCHMARK(BM_InsertOneByOne)->UseRealTime();

std::vector<std::string> sampleLines(std::int64_t count) {
    std::vector<std::string> lines;
    for (std::int64_t i = 0; i < count; ++i) {
        lines.push_back(recordLine(i));
    }
    return lines;
}

// The limit: the same lines, already made, appended by stdio and flushed once at the end.
void BM_PlainBufferedAppend(benchmark::State& state) {
    const std::vector<std::string> lines = sampleLines(state.range(0));
    for (auto _ : state) {
        std::FILE* file = std::fopen(scratchPath("plain-append.txt").c_str(), "a");
        for (const std::string& line : lines) {
            std::fwrite(line.data(), 1, line.size(), file);
        }
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainBufferedAppend)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the JSON text of each record made on the way, as the writer has to.
void BM_PlainBufferedAppendWithJson(benchmark::State& state) {
    const auto count = state.range(0);
    std::vector<Log> records;
    for (std::int64_t i = 0; i < count; ++i) {
        records.push_back(sampleRecord(i));
    }
    for (auto _ : state) {
        std::FILE* file = std::fopen(scratchPath("plain-append.txt").c_str(), "a");
        std::int64_t key = 0;
        for (const Log& record : records) {
            const std::string line = R"({"key":)" + std::to_string(++key) +
                                     R"(,"store":"my_logger","value":)" + record.toJson().dump() + "}\n";
            std::fwrite(line.data(), 1, line.size(), file);
        }
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainBufferedAppendWithJson)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines with one write(2) each.
void BM_PlainAppendOneByOne(benchmark::State& state) {
    const int file = ::open(scratchPath("plain-one-by-one.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::int64_t i = 0;
    for (auto _ : state) {
        const std::string line = recordLine(i++);
        benchmark::DoNotOptimize(::write(file, line.data(), line.size()));
    }
    ::close(file);
    state.SetItemsProcessed(i);
}
BENCHMARK(BM_PlainAppendOneByOne)->UseRealTime();

// --- Opening (replay) ----------------------------------------------------------------------------------

// A database file of `records` records, made once.
const fs::path& databaseWith(std::int64_t records) {
    static std::map<std::int64_t, fs::path> made;
    auto found = made.find(records);
    if (found != made.end()) {
        return found->second;
    }
    const fs::path file = scratchPath("replay-" + std::to_string(records) + ".db");
    {
        DocumentDatabase database = DocumentDatabase::open(file, "timeInMillis");
        std::vector<Json> batch;
        for (std::int64_t i = 0; i < records; ++i) {
            batch.push_back(sampleRecord(i).toJson());
            if (batch.size() == 10'000 || i + 1 == records) {
                database.addAll("my_logger", batch);
                batch.clear();
            }
        }
    }
    return made.emplace(records, file).first->second;
}

void BM_OpenReplay(benchmark::State& state) {
    const fs::path& file = databaseWith(state.range(0));
    for (auto _ : state) {
        DocumentDatabase database = DocumentDatabase::open(file, "timeInMillis");
        benchmark::DoNotOptimize(database.statistics());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenReplay)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The limit: reading the same file line by line through a buffered stream.
void BM_PlainReadLines(benchmark::State& state) {
    const fs::path& file = databaseWith(state.range(0));
    for (auto _ : state) {
        std::ifstream in(file);
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);) {
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_PlainReadLines)->Arg(100'000)->Arg(1'000'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reading all records back as the log export does: a select of every record on the log database's
// writer thread, each made into a Log. The database is a copy of the replay file, opened in place of the
// program's own.
void BM_FindAll(benchmark::State& state) {
    const fs::path dataHome = scratchPath("find-all");
    const fs::path directory = dataHome / BuildConfig::appId;
    fs::create_directories(directory);
    fs::copy_file(databaseWith(state.range(0)), directory / LogsDatabase::fileName,
                  fs::copy_options::overwrite_existing);
    const QByteArray ownDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome.string()));
    LogsDatabase::instance().reopenForTests();
    waitForQueuedWrites();
    for (auto _ : state) {
        auto selecting = LogsDatabase::instance().select({});
        const std::vector<Log> records = QCoro::waitFor(selecting);
        if (records.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the select missed records");
            break;
        }
    }
    qputenv("XDG_DATA_HOME", ownDataHome);
    LogsDatabase::instance().reopenForTests();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The CPU column counts every thread of the process (the reading runs on the writer thread).
BENCHMARK(BM_FindAll)->Arg(100'000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The generic reading of all documents of a store, each as a nlohmann::json tree.
void BM_FindAllJson(benchmark::State& state) {
    const fs::path& file = databaseWith(state.range(0));
    DocumentDatabase database = DocumentDatabase::open(file, "timeInMillis");
    for (auto _ : state) {
        benchmark::DoNotOptimize(database.find("my_logger", {}));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindAllJson)
    ->Arg(100'000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// --- Compaction ----------------------------------------------------------------------------------------

// Deleting the older half of the records, which rewrites the file with the other half.
void BM_DeleteHalfAndCompact(benchmark::State& state) {
    const auto records = state.range(0);
    const fs::path& source = databaseWith(records);
    const fs::path file = scratchPath("compact.db");
    const DocumentDatabase::Criterion olderHalf[] = {
        {DocumentDatabase::Criterion::Comparison::lessThan, 1709622489123 + records / 2}};
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
        std::optional<DocumentDatabase> database(DocumentDatabase::open(file, "timeInMillis"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(database->remove("my_logger", olderHalf));
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_DeleteHalfAndCompact)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The limit: writing the surviving half of the lines to a new file, made durable and moved into place.
void BM_PlainRewriteHalf(benchmark::State& state) {
    const auto records = state.range(0);
    std::string lines;
    for (std::int64_t key = records / 2 + 1; key <= records; ++key) {
        lines += recordLine(key);
    }
    const fs::path file = scratchPath("plain-rewrite.txt");
    const fs::path temporary = scratchPath("~plain-rewrite.txt");
    for (auto _ : state) {
        std::FILE* out = std::fopen(temporary.c_str(), "w");
        std::fwrite(lines.data(), 1, lines.size(), out);
        std::fflush(out);
        ::fsync(fileno(out));
        std::fclose(out);
        std::rename(temporary.c_str(), file.c_str());
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_PlainRewriteHalf)->Arg(100'000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir directory;
    scratch = &directory;
    qputenv("XDG_DATA_HOME", directory.path().toLocal8Bit());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Log lines go to /dev/null, the report to where standard output pointed.
    std::fflush(stdout);
    const int report = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    std::ofstream reportStream("/proc/self/fd/" + std::to_string(report));
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&reportStream);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
