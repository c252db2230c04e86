#pragma once

#include "my_logger/core/FileHandle.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace simdjson::dom {
class element;
}

// An embedded document store: JSON documents with integer keys in named stores, kept in one
// append-only text file with one compact JSON object per line:
//   header    {"version":1,"velumiStore":1}
//   record    {"key":<int>,"store":<name>,"value":<document>}
//   deletion  {"key":<int>,"deleted":true,"store":<name>}
// Reading applies the lines in order; for one key the last line wins. A line that a later line for the
// same key supersedes is obsolete. When more than 5 lines are obsolete and they are more than 20 % of
// all lines (checked at opening and after each write), the file is rewritten compactly through a
// temporary file named like the file with "~" in front. Undecodable lines (a last line cut short by a
// kill) are skipped at opening and rewritten away. Of a record line in the form add writes, opening
// reads only the fixed members, the order member and the value's end (a last line without line break
// in full); a document damaged within that is found when it is read, skipped and reported, and left out
// of the next rewrite.
//
// Each document's integer member named by the order field (for example "timeInMillis") is indexed:
// queries filter on it and sort by it. Only the index stays in memory; documents are read from the file
// when queried.
//
// One process at a time: opening takes an exclusive lock on the file and fails while another process
// holds it. Not thread-safe; one thread owns the object.
class DocumentDatabase {
public:
    // A bound on the order field. A document without the field matches no bound.
    struct Criterion {
        enum class Comparison { greaterThan, lessThan };
        Comparison comparison;
        std::int64_t bound;

        bool matches(std::optional<std::int64_t> value) const;
        friend bool operator==(const Criterion&, const Criterion&) = default;
    };

    struct Record {
        std::int64_t key;
        nlohmann::ordered_json value;
    };

    struct Statistics {
        std::size_t lines = 0;         // every line of the file, header included
        std::size_t obsoleteLines = 0; // superseded or undecodable lines
        std::size_t liveRecords = 0;   // of all stores
        std::uint64_t fileSize = 0;
    };

    // A record's value as read from the file, valid only during the call it is handed to: simdjson's
    // reading of it or, for the rare line that only a general parser reads (numbers beyond 64 bits),
    // nlohmann::json's.
    using ValueView = std::variant<const simdjson::dom::element*, const nlohmann::ordered_json*>;

    // Called with a description of a problem that did not fail the operation (a failed rewrite).
    using ProblemReporter = std::function<void(const std::string& problem)>;

    static constexpr std::int64_t newFileVersion = 1;
    static constexpr std::string_view formatMarker = "velumiStore";

    // Opens the file or creates it with a header line; its directory must exist. When the file is
    // missing but the temporary file exists, the temporary file is moved into place first. Throws
    // std::system_error or std::runtime_error when the file cannot be opened, read or locked.
    static DocumentDatabase open(const std::filesystem::path& file, std::string orderField,
                                 ProblemReporter reportProblem = {});

    DocumentDatabase(DocumentDatabase&&) noexcept;
    DocumentDatabase& operator=(DocumentDatabase&&) noexcept;
    ~DocumentDatabase();

    // Appends one record line per value in one write and gives their new keys (one more than the
    // highest key the store has seen; the first is 1). Throws when the write fails, or a line would be
    // longer than 4 GiB; the file is then left as it was.
    std::vector<std::int64_t> addAll(std::string_view store, std::span<const nlohmann::ordered_json> values);
    std::int64_t add(std::string_view store, const nlohmann::ordered_json& value);

    // The records matching every criterion, ordered by the order field (records without it first), then
    // by key. A record whose document turns out to be damaged is skipped, reported and from then on
    // treated as deleted (opening checks only the shape of a record line). Throws when the file has
    // become shorter than a record's place in it.
    std::vector<Record> find(std::string_view store, std::span<const Criterion> criteria);

    // The records of find, each made into a T by `read(key, ValueView)` straight from the parsed line,
    // without building the nlohmann form of every document first. What `read` throws is passed on.
    template <typename T, typename Read>
    std::vector<T> findAs(std::string_view store, std::span<const Criterion> criteria, Read read) {
        std::vector<T> made;             // in file order
        std::vector<std::size_t> places; // of each in the result
        visit(
            store, criteria,
            [&](std::size_t count) {
                made.reserve(count);
                places.reserve(count);
            },
            [&](std::size_t place, std::int64_t key, ValueView value) {
                made.push_back(read(key, value));
                places.push_back(place);
            });
        // Usually the file order is the result order already. Skipped records leave gaps in the places.
        if (std::is_sorted(places.begin(), places.end())) {
            return made;
        }
        std::vector<std::size_t> byPlace(places.size());
        std::iota(byPlace.begin(), byPlace.end(), std::size_t{0});
        std::sort(byPlace.begin(), byPlace.end(),
                  [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
        std::vector<T> ordered;
        ordered.reserve(made.size());
        for (const std::size_t j : byPlace) {
            ordered.push_back(std::move(made[j]));
        }
        return ordered;
    }

    // Deletes the records matching every criterion with one write of deletion lines; gives their number.
    std::size_t remove(std::string_view store, std::span<const Criterion> criteria);

    const std::filesystem::path& path() const { return m_path; }
    std::int64_t version() const { return m_version; }
    Statistics statistics() const;

private:
    // 24 bytes: the index of a large file is built at opening, and its size counts there.
    struct Entry {
        std::uint64_t offset = 0; // of the record line
        std::int64_t order = 0;
        std::uint32_t length = 0; // without the line break; longer lines are not indexed
        bool hasOrder = false;
        bool deleted = false; // the last line for this key is a deletion line
    };
    struct Store {
        // Ordered by key. Keys come in rising order from the file and from add, so a vector takes them
        // at its end; a map's node per record costs more to build at opening than reading the line.
        std::vector<std::pair<std::int64_t, Entry>> entries;
        std::optional<std::int64_t> highestKey;

        // The entry of `key`, made empty when there was none; `existed` says which.
        Entry& entryFor(std::int64_t key, bool& existed);
    };

    DocumentDatabase(std::filesystem::path path, std::string orderField, ProblemReporter reportProblem);

    // Calls `prepare` with the number of matching records, then `visit` with each one's place in find's
    // order, its key and its value; the records are read in file order.
    void visit(std::string_view store, std::span<const Criterion> criteria,
               const std::function<void(std::size_t count)>& prepare,
               const std::function<void(std::size_t place, std::int64_t key, ValueView value)>& visit);

    void replay(bool& needsRewrite);
    void append(const std::string& lines, std::size_t lineCount);
    void compact();
    void compactIfWasteful();
    std::optional<std::int64_t> orderOf(const nlohmann::ordered_json& value) const;

    std::filesystem::path m_path;
    std::string m_orderField;
    ProblemReporter m_reportProblem;
    FileHandle m_file;
    std::map<std::string, Store, std::less<>> m_stores;
    std::int64_t m_version = newFileVersion;
    std::size_t m_lines = 0;
    std::size_t m_obsoleteLines = 0;
    std::uint64_t m_size = 0;
    bool m_endsWithoutLineBreak = false;
};
