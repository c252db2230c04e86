// Feeds arbitrary bytes to the log database as the content of its file, and to Log::fromJson.
//
// Beyond "no crash, no sanitizer report", it checks what the store promises: every record that opening
// accepted can be read back, a write after opening lands on a line of its own, and opening the file
// again gives exactly the same records.
//
//   build-fuzz/tests/fuzz/my_logger/fuzz_log_database -max_total_time=300 corpus-dir/

#include "my_logger/core/CallerName.h"
#include "my_logger/core/DocumentDatabase.h"
#include "my_logger/models/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path& scratchDirectory() {
    static const fs::path directory = [] {
        // On tmpfs when there is one: the rewrites sync the file, which is slow on a disk.
        std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/fuzz-log-database.XXXXXX"
                                                           : "/tmp/fuzz-log-database.XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        if (!made) {
            std::abort();
        }
        return fs::path(made);
    }();
    return directory;
}

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

std::vector<std::pair<std::int64_t, Json>> everything(const DocumentDatabase& database) {
    std::vector<std::pair<std::int64_t, Json>> records;
    for (const char* store : {"my_logger", "other"}) {
        for (auto& record : database.find(store, {})) {
            records.emplace_back(record.key, std::move(record.value));
        }
    }
    return records;
}

void readLogs(const DocumentDatabase& database) {
    for (const auto& record : database.find("my_logger", {})) {
        try {
            const Log log = Log::fromJson(record.value);
            static_cast<void>(log.toJson().dump());
        } catch (const std::invalid_argument&) {
        } catch (const std::out_of_range&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // A record read from JSON: it either fails with an error of its kind or round-trips.
    const Json json = Json::parse(input, nullptr, false);
    if (!json.is_discarded()) {
        try {
            const Log log = Log::fromJson(json);
            if (Log::fromJson(Json::parse(log.toJson().dump())) != log) {
                broken("Log::fromJson(toJson()) differs");
            }
        } catch (const std::invalid_argument&) {
        } catch (const std::out_of_range&) {
        }
    }
    static_cast<void>(parseCallerName(input));

    // The same bytes as the database file.
    const fs::path file = scratchDirectory() / "my_logger.db";
    const fs::path temporary = scratchDirectory() / "~my_logger.db";
    fs::remove(temporary);
    // Now and then the bytes stand in the temporary file of an interrupted rewrite instead.
    const bool asTemporary = size > 0 && data[0] == '~';
    fs::remove(file);
    std::ofstream(asTemporary ? temporary : file, std::ios::binary) << input;

    std::vector<std::pair<std::int64_t, Json>> before;
    {
        DocumentDatabase database = DocumentDatabase::open(file, "timeInMillis");
        readLogs(database);
        try {
            database.add("my_logger",
                         Log(QStringLiteral("Fuzz"), QStringLiteral("run"), QStringLiteral("added"),
                             QStringLiteral("2024-01-01 00:00:00.000"), std::nullopt, std::nullopt,
                             1'700'000'000'000, LogLevel::INFO, std::nullopt)
                             .toJson());
        } catch (const std::overflow_error&) {
            // the file already holds the largest key
        }
        const DocumentDatabase::Criterion old[] = {
            {DocumentDatabase::Criterion::Comparison::lessThan, 1'000'000'000'000}};
        database.remove("my_logger", old);
        before = everything(database);
    }
    DocumentDatabase reopened = DocumentDatabase::open(file, "timeInMillis");
    if (everything(reopened) != before) {
        broken("reopening gives other records");
    }
    if (reopened.statistics().obsoleteLines > 5 &&
        reopened.statistics().obsoleteLines * 5 > reopened.statistics().lines) {
        broken("wasteful file left after opening");
    }
    return 0;
}
