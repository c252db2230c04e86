// Feeds arbitrary bytes to the log database as the content of its file, and to Log::fromJson.
//
// Beyond "no crash, no sanitizer report", it checks what the store promises: a query gives the records
// that can be read back (and skips the others), a write after opening lands on a line of its own, opening the
// file again gives exactly the same records, and the log export's direct reading (simdjson) agrees with the
// general one (nlohmann::json) on every record.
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
#include <optional>
#include <simdjson.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <variant>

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

std::vector<std::pair<std::int64_t, Json>> everything(DocumentDatabase& database) {
    std::vector<std::pair<std::int64_t, Json>> records;
    for (const char* store : {"my_logger", "other"}) {
        for (auto& record : database.find(store, {})) {
            records.emplace_back(record.key, std::move(record.value));
        }
    }
    return records;
}

// A record made into a Log, or nothing when the reader refuses it with an error of its kind.
template <typename Read>
std::optional<Log> readOrRefuse(Read read) {
    try {
        return read();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return std::nullopt;
}

// The log export's reading, straight from the file's text, gives the records that the general reading
// (through nlohmann::json) gives, and refuses the same ones.
void readLogs(DocumentDatabase& database) {
    const auto records = database.find("my_logger", {});
    const auto direct = database.findAs<std::optional<Log>>(
        "my_logger", {}, [](std::int64_t, DocumentDatabase::ValueView value) {
            return readOrRefuse([&] {
                if (const auto* element = std::get_if<const simdjson::dom::element*>(&value)) {
                    return Log::fromSimdjson(**element);
                }
                return Log::fromJson(*std::get<const nlohmann::ordered_json*>(value));
            });
        });
    if (direct.size() != records.size()) {
        broken("the direct reading finds other records");
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto log = readOrRefuse([&] { return Log::fromJson(records[i].value); });
        if (log != direct[i]) {
            broken("the direct reading gives another record");
        }
        if (log) {
            static_cast<void>(log->toJson().dump());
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
    // Both readers of a record give the same Log or both refuse it, where both parsers read the text.
    if (!json.is_discarded()) {
        simdjson::dom::parser parser;
        simdjson::dom::element element;
        if (parser.parse(input).get(element) == simdjson::SUCCESS &&
            readOrRefuse([&] { return Log::fromJson(json); }) !=
                readOrRefuse([&] { return Log::fromSimdjson(element); })) {
            broken("Log::fromSimdjson differs from Log::fromJson");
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
