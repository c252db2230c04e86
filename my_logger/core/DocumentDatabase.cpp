#include "my_logger/core/DocumentDatabase.h"

#include "my_logger/core/JsonFromSimdjson.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <simdjson.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// One MiB: the size of a replay read, the least that LineReader asks for, and the amount compact
// gathers before it writes.
constexpr std::size_t chunkSize = std::size_t{1} << 20;

// Readable bytes after each line that opening reads: simdjson's padding, and the reach of the quick
// scan of record lines.
constexpr std::size_t linePadding = std::max<std::size_t>(simdjson::SIMDJSON_PADDING, 128);

// Takes errno as it stands on entry, so call it straight after the failed system call.
[[noreturn]] void throwSystemError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// For "log.db" this gives "~log.db" in the same directory, so the rename stays within one file
// system. open looks for an interrupted rewrite under this same name.
fs::path temporaryPathOf(const fs::path& file) {
    return file.parent_path() / ("~" + file.filename().string());
}

// A write may take only part of the data, so the loop goes on with the rest. After an error some
// bytes may already be in the file; append cuts them off and compact deletes its temporary file.
void writeAll(int descriptor, std::string_view data, const fs::path& path) {
    while (!data.empty()) {
        const ssize_t written = ::write(descriptor, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwSystemError("cannot write " + path.string());
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Reads lines at known places of a file through one buffer, cheaply when they come in file order.
class LineReader {
public:
    // Neither the descriptor nor the path is owned: the path is kept by reference and both must
    // outlive the reader.
    LineReader(int descriptor, const fs::path& path)
        : m_descriptor(descriptor)
        , m_path(path) {}

    // The view points into the buffer and holds only until the next call, which may refill it.
    // With bytes 0 to 1048576 loaded, a line at 1048500 of length 100 ends at 1048600, so the
    // buffer is filled again from 1048500 and the line lies in it whole.
    std::string_view read(std::uint64_t offset, std::uint64_t length) {
        if (offset < m_start || offset + length > m_start + m_filled) {
            // A line longer than a chunk still has to fit in one piece, so it sets the size
            // itself.
            const std::size_t wanted = std::max<std::uint64_t>(chunkSize, length);
            if (wanted > m_capacity) {
                // Only what is read gets touched; the padding lets simdjson read past a line's end.
                m_buffer = std::make_unique_for_overwrite<char[]>(wanted + simdjson::SIMDJSON_PADDING);
                m_capacity = wanted;
            }
            m_filled = 0;
            while (m_filled < wanted) {
                // pread is given its own offset, so reading records neither uses nor moves the
                // descriptor's file position.
                const ssize_t got = ::pread(m_descriptor, m_buffer.get() + m_filled, wanted - m_filled,
                                            static_cast<off_t>(offset + m_filled));
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    throwSystemError("cannot read " + m_path.string());
                }
                if (got == 0) {
                    // The end of the file is normal here, since a chunk often reaches past it. It
                    // is an error only if the wanted line is not complete, which is checked below.
                    break;
                }
                m_filled += static_cast<std::size_t>(got);
            }
            m_start = offset;
            if (m_filled < length) {
                throw std::runtime_error(m_path.string() + " changed on disk: a record lies beyond its end");
            }
        }
        return std::string_view(m_buffer.get() + (offset - m_start), length);
    }

private:
    int m_descriptor;
    const fs::path& m_path;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_filled = 0;
    std::uint64_t m_start = 0;
};

// Hands the "value" of a record line to `use`; false when the line is no such object. `line` must be
// followed by simdjson::SIMDJSON_PADDING readable bytes. Numbers simdjson cannot hold (beyond 64 bits)
// go through nlohmann::json, as does everything when simdjson rejects the line.
template <typename Use>
bool withRecordValue(simdjson::dom::parser& parser, std::string_view line, Use&& use) {
    simdjson::dom::object object;
    // The last argument tells simdjson not to copy the line into a padded buffer, which is why the
    // caller must provide the padding.
    if (parser.parse(line.data(), line.size(), false).get_object().get(object) == simdjson::SUCCESS) {
        std::optional<simdjson::dom::element> value;
        for (const auto member : object) {
            if (member.key == "value") {
                value = member.value; // the last one, as below
            }
        }
        if (!value) {
            return false;
        }
        // The view points at a local variable and into the parser's document, so `use` must copy
        // whatever it wants to keep.
        use(DocumentDatabase::ValueView(&*value));
        return true;
    }
    // With exceptions switched off, bad text gives a discarded value, which is turned into false
    // here.
    const Json parsed = Json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("value")) {
        return false;
    }
    use(DocumentDatabase::ValueView(&parsed["value"]));
    return true;
}

// What one line of the file says.
struct LineFacts {
    enum class Kind { undecodable, header, record, deletion };
    Kind kind = Kind::undecodable;
    std::int64_t key = 0;
    std::string_view store; // points into the scanner's parse, valid until its next scan
    std::optional<std::int64_t> order;
    std::int64_t version = 0;
};

// Reads lines with simdjson, which validates a whole line (syntax and UTF-8) several times faster than a
// general JSON parser; replay spends nearly all its time here. Documents are read with nlohmann::json
// when queried. Where members repeat, the last one counts, as it does there.
class LineScanner {
public:
    // Only a view of the field name is kept, so the string behind it must outlive the scanner.
    explicit LineScanner(std::string_view orderField)
        : m_orderField(orderField) {}

    // `line` must be followed by simdjson::SIMDJSON_PADDING readable bytes.
    LineFacts scan(std::string_view line) {
        LineFacts facts;
        simdjson::dom::object object;
        if (m_parser.parse(line.data(), line.size(), false).get_object().get(object) != simdjson::SUCCESS) {
            return facts;
        }
        std::optional<std::int64_t> key;
        std::optional<std::string_view> store;
        bool deleted = false;
        bool hasValue = false;
        std::optional<std::int64_t> version;
        std::optional<std::int64_t> marker;
        for (const auto member : object) {
            if (member.key == "key") {
                key = integer(member.value);
            } else if (member.key == "store") {
                std::string_view text;
                store = member.value.get_string().get(text) == simdjson::SUCCESS ? std::optional(text)
                                                                                 : std::nullopt;
            } else if (member.key == "deleted") {
                bool flag = false;
                deleted = member.value.get_bool().get(flag) == simdjson::SUCCESS && flag;
            } else if (member.key == "value") {
                hasValue = true;
                facts.order = orderIn(member.value);
            } else if (member.key == "version") {
                version = integer(member.value);
            } else if (member.key == DocumentDatabase::formatMarker) {
                marker = integer(member.value);
            }
        }
        if (key && store) {
            if (deleted) {
                facts.kind = LineFacts::Kind::deletion;
                facts.order.reset();
            } else if (hasValue) {
                facts.kind = LineFacts::Kind::record;
            } else {
                return facts;
            }
            facts.key = *key;
            facts.store = *store;
        } else if (!key && version && marker == 1) {
            facts.kind = LineFacts::Kind::header;
            facts.version = *version;
        }
        return facts;
    }

private:
    static std::optional<std::int64_t> integer(simdjson::dom::element element) {
        std::int64_t value = 0;
        // get_int64 refuses fractions, numbers written as 3.0 and integers above INT64_MAX, so
        // such a member counts as absent.
        return element.get_int64().get(value) == simdjson::SUCCESS ? std::optional(value) : std::nullopt;
    }

    // Must agree with orderOf, which reads the same field when a record is added; otherwise a
    // record would sort or match differently after the file is opened again.
    std::optional<std::int64_t> orderIn(simdjson::dom::element value) const {
        simdjson::dom::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        std::optional<std::int64_t> order;
        for (const auto member : object) {
            if (member.key == m_orderField) {
                order = integer(member.value);
            }
        }
        return order;
    }

    std::string_view m_orderField;
    simdjson::dom::parser m_parser;
};

// A JSON integer without fraction or exponent at `at` into `value`, `at` moved past it; false when there
// is none, it does not fit in 64 bits, or it has a form that JSON forbids or a parser might read as a
// double (leading zero, "-0"). (No std::optional here: returned through memory, it costs more than
// reading the digits.)
bool plainInteger(std::string_view line, std::size_t& at, std::int64_t& value) {
    const bool negative = at < line.size() && line[at] == '-';
    const std::size_t digits = at + (negative ? 1 : 0);
    std::size_t end = digits;
    std::uint64_t magnitude = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (end + 8 <= line.size()) {
            // Eight digits at once, as most keys and times have them.
            std::uint64_t eight = 0;
            std::memcpy(&eight, line.data() + end, 8);
            if (((eight & 0xf0f0f0f0f0f0f0f0) | (((eight + 0x0606060606060606) & 0xf0f0f0f0f0f0f0f0) >> 4)) ==
                0x3333333333333333) {
                std::uint64_t pairs = (eight & 0x0f0f0f0f0f0f0f0f) * 2561 >> 8;
                pairs = (pairs & 0x00ff00ff00ff00ff) * 6553601 >> 16;
                magnitude = (pairs & 0x0000ffff0000ffff) * 42949672960001 >> 32;
                end += 8;
            }
        }
    }
    while (end < line.size() && line[end] >= '0' && line[end] <= '9' && end - digits < 18) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(line[end] - '0'); // 18 digits always fit
        ++end;
    }
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<std::uint64_t>(line[end] - '0'), &magnitude)) {
            return false;
        }
        ++end;
    }
    constexpr std::uint64_t largest = static_cast<std::uint64_t>(INT64_MAX);
    if (end == digits || (line[digits] == '0' && end - digits > 1) ||
        magnitude > largest + (negative ? 1 : 0) || (negative && magnitude == 0)) {
        return false;
    }
    at = end;
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// The place of the quote that ends the string whose text starts at `from`, or npos; `escapes` is set
// when the text holds a backslash. May read up to 15 bytes past the line's end.
std::size_t stringEnd(std::string_view line, std::size_t from, bool& escapes) {
    const char* data = line.data();
    std::size_t at = from;
    while (at < line.size()) {
#if defined(__SSE2__)
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\')))));
        if (hits == 0) {
            at += 16;
            continue;
        }
        at += static_cast<std::size_t>(__builtin_ctz(hits));
        if (at >= line.size()) {
            break;
        }
#else
        if (data[at] != '"' && data[at] != '\\') {
            ++at;
            continue;
        }
#endif
        if (data[at] == '"') {
            return at;
        }
        escapes = true;
        at += 2; // the backslash and what it escapes
    }
    return std::string_view::npos;
}

// The order member's value, at `at` just past its colon: a plain integer, or nothing when it is of
// another kind. False when it is a number but no plain 64-bit integer (the full scan reads those).
bool readOrderValue(std::string_view line, std::size_t at, std::optional<std::int64_t>& order) {
    if (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
        return false;
    }
    if (at >= line.size() || (line[at] != '-' && (line[at] < '0' || line[at] > '9'))) {
        order.reset(); // the last member counts, and it is no number
        return true;
    }
    std::int64_t value = 0;
    if (!plainInteger(line, at, value)) {
        return false;
    }
    order = value;
    return at < line.size() && (line[at] == ',' || line[at] == '}');
}

struct ValueFacts {
    std::optional<std::int64_t> order;
};

// The value object of a record line, `at` just past its opening brace, read byte by byte.
std::optional<ValueFacts> scanValue(std::string_view line, std::size_t at, std::string_view orderField) {
    ValueFacts facts;
    std::size_t depth = 1;    // inside the value
    std::uint64_t arrays = 0; // one bit per level below the value, the innermost lowest: 1 for an array
    while (at < line.size()) {
        const char c = line[at];
        if (c == '"') {
            const std::size_t begin = at + 1;
            bool escapes = false;
            const std::size_t end = stringEnd(line, begin, escapes);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            at = end + 1;
            const bool memberName = depth == 1 && at < line.size() && line[at] == ':';
            if (memberName && escapes) {
                return std::nullopt; // may still be the order field
            }
            if (memberName && line.substr(begin, end - begin) == orderField &&
                !readOrderValue(line, at + 1, facts.order)) {
                return std::nullopt;
            }
        } else if (c == '{' || c == '[') {
            if (depth >= 64) {
                return std::nullopt;
            }
            arrays = arrays << 1 | (c == '[' ? 1 : 0);
            ++depth;
            ++at;
        } else if (c == '}' || c == ']') {
            if (depth == 1) {
                if (c != '}' || at + 2 != line.size() || line[at + 1] != '}') {
                    return std::nullopt;
                }
                return facts;
            }
            if ((arrays & 1) != (c == ']' ? 1 : 0)) {
                return std::nullopt;
            }
            arrays >>= 1;
            --depth;
            ++at;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            return std::nullopt; // a member name could be followed by its colon only after it
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

#if defined(__x86_64__) || defined(__i386__)
#define DOCUMENT_DATABASE_FLAT_SCAN 1
// How far past a line's end the scan below may read: 32 bytes from the last place, and from the
// quote after an order field name of up to maxFlatOrderField bytes.
constexpr std::size_t maxFlatOrderField = 64;
static_assert(linePadding >= 32 + maxFlatOrderField + 1);

bool canScanFlat() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// The value object of a record line, `at` just past its opening brace, when it is flat (no object or
// array inside it) and holds no backslash: then every quote delimits a string and a member name of the
// order field is a quoted string of its length before a colon, found 32 bytes at a time. Not sure
// (nothing) otherwise, and when the name stands before whitespace; the byte-wise scan reads those. Of
// the shape, only the value's end is checked here; what lies between is checked when the record is
// read. Only where canScanFlat().
__attribute__((target("avx2"))) std::optional<ValueFacts> scanFlatValue(std::string_view line, std::size_t at,
                                                                        std::string_view orderField) {
    const std::size_t nameLength = orderField.size();
    if (line.size() < at + 2 || line[line.size() - 2] != '}' || line[line.size() - 1] != '}') {
        return std::nullopt;
    }
    const std::size_t end = line.size() - 2; // the value's closing brace
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i backslash = _mm256_set1_epi8('\\');
    const __m256i caseBit = _mm256_set1_epi8(0x20); // '[' and '{' differ only in it
    const __m256i openingBrace = _mm256_set1_epi8('{');
    std::uint32_t odd = 0;
    ValueFacts facts;
    for (std::size_t start = at; start < end; start += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line.data() + start));
        const __m256i nameEnds =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line.data() + start + nameLength + 1));
        const std::size_t left = end - start;
        const std::uint32_t within = left >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << left) - 1;
        odd |= within & static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
                            _mm256_cmpeq_epi8(bytes, backslash),
                            _mm256_cmpeq_epi8(_mm256_or_si256(bytes, caseBit), openingBrace))));
        std::uint32_t names =
            within & static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(
                         _mm256_cmpeq_epi8(bytes, quote), _mm256_cmpeq_epi8(nameEnds, quote))));
        for (; names != 0; names &= names - 1) {
            const std::size_t place = start + static_cast<std::size_t>(__builtin_ctz(names));
            const std::size_t after = place + nameLength + 2;
            if (after >= end || std::memcmp(line.data() + place + 1, orderField.data(), nameLength) != 0) {
                continue;
            }
            if (line[after] == ':') {
                if (!readOrderValue(line, after + 1, facts.order)) {
                    return std::nullopt;
                }
            } else if (line[after] == ' ' || line[after] == '\t' || line[after] == '\r') {
                return std::nullopt; // perhaps the name with its colon after some whitespace
            }
        }
    }
    if (odd != 0) {
        return std::nullopt;
    }
    return facts;
}
#endif

// The facts of a record line in the form this class writes, {"key":K,"store":"S","value":{...}}
// (compact, a store name of plain printable ASCII), read without parsing the document: replay spends
// its time on the few lines that are not in this form. Checked here: the fixed members and the end of
// the value (a flat value), or also every string closed and the brackets matching (any other value).
// Everything else (the tokens, escapes, UTF-8) is checked when the record is read, and a record that
// fails then is skipped. A line without its line break, which a kill may have cut anywhere, is not
// given here. Gives nothing for any other line and for a line it is not sure of (an order member that
// is no plain 64-bit integer, deep nesting); the full scan reads those. `line` must be followed by
// linePadding readable bytes.
class QuickRecordScanner {
public:
    explicit QuickRecordScanner(std::string_view orderField)
        : m_orderField(orderField)
#if defined(DOCUMENT_DATABASE_FLAT_SCAN)
        , m_flat(canScanFlat() && !orderField.empty() && orderField.size() <= maxFlatOrderField &&
                 orderField.find_first_of("\"\\") == std::string_view::npos)
#endif
    {
    }

    std::optional<LineFacts> scan(std::string_view line) const {
        if (!startsAt(line, 0, keyStart)) {
            return std::nullopt;
        }
        std::size_t at = sizeof keyStart - 1;
        std::int64_t key = 0;
        if (!plainInteger(line, at, key) || !startsAt(line, at, storeStart)) {
            return std::nullopt;
        }
        at += sizeof storeStart - 1;
        const std::size_t storeBegin = at;
        while (at < line.size() && line[at] != '"') {
            const auto c = static_cast<unsigned char>(line[at]);
            if (c < 0x20 || c > 0x7e || c == '\\') {
                return std::nullopt;
            }
            ++at;
        }
        const std::string_view store = line.substr(storeBegin, at - storeBegin);
        if (!startsAt(line, at, valueStart)) {
            return std::nullopt;
        }
        at += sizeof valueStart - 1;
        std::optional<ValueFacts> value;
#if defined(DOCUMENT_DATABASE_FLAT_SCAN)
        if (m_flat) {
            value = scanFlatValue(line, at, m_orderField);
        }
#endif
        if (!value) {
            value = scanValue(line, at, m_orderField);
        }
        if (!value) {
            return std::nullopt;
        }
        LineFacts facts;
        facts.kind = LineFacts::Kind::record;
        facts.key = key;
        facts.store = store;
        facts.order = value->order;
        return facts;
    }

private:
    static constexpr char keyStart[] = R"({"key":)";
    static constexpr char storeStart[] = R"(,"store":")";
    static constexpr char valueStart[] = R"(","value":{)";

    // A comparison of known length, which the compiler does in place.
    template <std::size_t size>
    static bool startsAt(std::string_view line, std::size_t place, const char (&text)[size]) {
        return place + size - 1 <= line.size() && std::memcmp(line.data() + place, text, size - 1) == 0;
    }

    std::string_view m_orderField;
    bool m_flat = false;
};

// The marker's value 1 is what LineScanner asks for before it accepts a line as a header.
std::string headerLine(std::int64_t version) {
    Json header = Json::object();
    header["version"] = version;
    header[std::string(DocumentDatabase::formatMarker)] = 1;
    return header.dump() + '\n';
}

// Gives the name quoted and escaped for use inside a line. dump throws on invalid UTF-8, and both
// callers come here before they write anything.
std::string storeText(std::string_view store) {
    return Json(std::string(store)).dump();
}

} // namespace

DocumentDatabase::Entry& DocumentDatabase::Store::entryFor(std::int64_t key, bool& existed) {
    if (entries.empty() || entries.back().first < key) {
        existed = false;
        return entries.emplace_back(key, Entry{}).second;
    }
    const auto place =
        std::lower_bound(entries.begin(), entries.end(), key,
                         [](const auto& item, std::int64_t wanted) { return item.first < wanted; });
    existed = place != entries.end() && place->first == key;
    if (existed) {
        return place->second;
    }
    return entries.insert(place, {key, Entry{}})->second;
}

// The bound itself is excluded: greater than 10 accepts 11 but not 10. A record without an order
// value fails every criterion, so it is found only when no criteria are given.
bool DocumentDatabase::Criterion::matches(std::optional<std::int64_t> value) const {
    if (!value) {
        return false;
    }
    return comparison == Comparison::greaterThan ? *value > bound : *value < bound;
}

DocumentDatabase::DocumentDatabase(fs::path path, std::string orderField, ProblemReporter reportProblem)
    : m_path(std::move(path))
    , m_orderField(std::move(orderField))
    , m_reportProblem(std::move(reportProblem)) {}

DocumentDatabase::DocumentDatabase(DocumentDatabase&&) noexcept = default;
DocumentDatabase& DocumentDatabase::operator=(DocumentDatabase&&) noexcept = default;
DocumentDatabase::~DocumentDatabase() = default;

DocumentDatabase DocumentDatabase::open(const fs::path& file, std::string orderField,
                                        ProblemReporter reportProblem) {
    DocumentDatabase database(file, std::move(orderField), std::move(reportProblem));
    const fs::path temporary = temporaryPathOf(file);

    // Lock the file, making sure the locked file is still the one under the name: another process may
    // have moved a rewritten file into place meanwhile.
    for (int attempt = 0;; ++attempt) {
        std::error_code ignored;
        // This has to come before the open below, which would create an empty file under the name;
        // the result of the rewrite would then be deleted as a leftover. ENOENT on the rename
        // means that another process was quicker.
        if (!fs::exists(file, ignored) && fs::exists(temporary, ignored)) {
            // A rewrite was interrupted after the old file was gone: its result is complete.
            if (::rename(temporary.c_str(), file.c_str()) != 0 && errno != ENOENT) {
                throwSystemError("cannot move " + temporary.string() + " into place");
            }
        }
        // The records hold profile names, serial numbers and error texts: for the user's eyes only.
        FileHandle handle(::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
        if (!handle) {
            throwSystemError("cannot open " + file.string());
        }
        // The lock is tried without waiting, so a second process fails at once. It belongs to the
        // open file and lasts as long as that stays open.
        if (::flock(handle.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            throw std::runtime_error(file.string() + " is in use by another process");
        } // other failures: the file system has no locks; go on without
        struct stat opened {};
        struct stat named {};
        if (::fstat(handle.get(), &opened) != 0) {
            throwSystemError("cannot inspect " + file.string());
        }
        // Device and inode tell whether the name still leads to the locked file. If another
        // process renamed a rewritten file over it in between, the lock is on the replaced file,
        // and the next pass opens the new one.
        const bool sameFile = ::stat(file.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
                              named.st_ino == opened.st_ino;
        // The limit on attempts keeps the loop from running forever.
        if (sameFile || attempt >= 10) {
            // A file of an older version may be readable by others: close it to them.
            if ((opened.st_mode & 077) != 0 && ::fchmod(handle.get(), opened.st_mode & 0700) != 0) {
                throwSystemError("cannot make " + file.string() + " private");
            }
            database.m_file = std::move(handle);
            break;
        }
    }
    // Holding the lock, a temporary file left next to the database is an interrupted rewrite.
    ::unlink(temporary.c_str());

    bool needsRewrite = false;
    database.replay(needsRewrite);
    // A new or empty file gets its header at once and needs no further check.
    if (database.m_size == 0) {
        database.append(headerLine(database.m_version), 1);
        return database;
    }
    if (needsRewrite) {
        // A failed rewrite is only reported, because the old file and the index still fit
        // together. If the last line was cut short, append puts a line break before the next one.
        try {
            database.compact();
        } catch (const std::exception& error) {
            if (database.m_reportProblem) {
                database.m_reportProblem(std::string("cannot rewrite the damaged ") + file.string() + ": " +
                                         error.what());
            }
        }
    } else {
        database.compactIfWasteful();
    }
    return database;
}

void DocumentDatabase::replay(bool& needsRewrite) {
    std::string pending; // the current line, when it spans chunks
    // The scanner may read a little past each line's end.
    const auto chunk = std::make_unique_for_overwrite<char[]>(chunkSize + linePadding);
    LineScanner scanner(m_orderField);
    const QuickRecordScanner quickScanner(m_orderField);
    std::uint64_t offset = 0; // of the next byte read
    std::uint64_t lineStart = 0;
    bool sawHeader = false;

    // Lines of one store usually follow each other.
    std::string_view lastStoreName;
    Store* lastStore = nullptr;
    const auto storeNamed = [&](std::string_view name) -> Store& {
        if (lastStore == nullptr || name != lastStoreName) {
            auto found = m_stores.find(name);
            if (found == m_stores.end()) {
                found = m_stores.emplace(std::string(name), Store{}).first;
            }
            lastStoreName = found->first;
            lastStore = &found->second;
        }
        return *lastStore;
    };

    // `ended`: the line has its line break; a line without it may have been cut short anywhere, and is
    // read in full.
    const auto applyLine = [&](std::string_view line, std::uint64_t start, bool ended) {
        const bool first = m_lines == 0;
        ++m_lines;
        std::optional<LineFacts> quick = ended ? quickScanner.scan(line) : std::nullopt;
        if (quick) {
            // A line that would supersede an earlier one is read in full first: a damaged line must
            // not hide a record. The writer never does that to a record line, so this stays rare.
            const Store& known = storeNamed(quick->store);
            if (!known.entries.empty() && known.entries.back().first >= quick->key) {
                quick.reset();
            }
        }
        LineFacts facts = quick ? *quick : scanner.scan(line);
        if (line.size() > UINT32_MAX) {
            facts.kind = LineFacts::Kind::undecodable; // beyond what the index holds (and any record made)
        }
        if (first && facts.kind == LineFacts::Kind::header) {
            m_version = facts.version;
            sawHeader = true;
            return;
        }
        if (facts.kind != LineFacts::Kind::record && facts.kind != LineFacts::Kind::deletion) {
            ++m_obsoleteLines; // undecodable, or a header out of place
            needsRewrite = true;
            return;
        }
        Store& target = storeNamed(facts.store);
        bool existed = false;
        Entry& entry = target.entryFor(facts.key, existed);
        if (existed) {
            ++m_obsoleteLines; // the earlier line for this key is superseded
        }
        if (facts.kind == LineFacts::Kind::record) {
            entry = Entry{start, facts.order.value_or(0), static_cast<std::uint32_t>(line.size()),
                          facts.order.has_value(), false};
        } else {
            entry = Entry{};
            entry.deleted = true;
        }
        target.highestKey = std::max(target.highestKey.value_or(facts.key), facts.key);
    };

    std::uint64_t expectedSize = 0;
    if (struct stat file{}; ::fstat(m_file.get(), &file) == 0) {
        expectedSize = static_cast<std::uint64_t>(file.st_size);
    }
    for (;;) {
        const ssize_t got = ::read(m_file.get(), chunk.get(), chunkSize);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throwSystemError("cannot read " + m_path.string());
        }
        if (got == 0) {
            break;
        }
        std::string_view data(chunk.get(), static_cast<std::size_t>(got));
        const std::uint64_t chunkStart = offset;
        if (chunkStart == 0 && expectedSize > data.size()) {
            // Room for the index of the whole file, judged by the first block: growing it step by step
            // would cost more than reading the lines.
            for (auto& [name, store] : m_stores) {
                store.entries.reserve(store.entries.size() * (expectedSize / data.size() + 1));
            }
        }
        offset += data.size();
        std::size_t position = 0;
        while (position < data.size()) {
            const std::size_t end = data.find('\n', position);
            if (end == std::string_view::npos) {
                pending.append(data.substr(position));
                break;
            }
            if (pending.empty()) {
                applyLine(data.substr(position, end - position), chunkStart + position, true);
            } else {
                pending.append(data.substr(position, end - position));
                pending.reserve(pending.size() + linePadding);
                applyLine(pending, lineStart, true);
                pending.clear();
            }
            position = end + 1;
            lineStart = chunkStart + position;
        }
    }
    if (!pending.empty()) {
        pending.reserve(pending.size() + linePadding);
        applyLine(pending, lineStart, false);
        m_endsWithoutLineBreak = true;
        needsRewrite = true;
    }
    m_size = offset;
    if (m_size > 0 && !sawHeader) {
        needsRewrite = true;
    }
}

std::optional<std::int64_t> DocumentDatabase::orderOf(const Json& value) const {
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto field = value.find(m_orderField);
    // nlohmann counts unsigned numbers as integers too, so those above INT64_MAX are turned away
    // here; the conversion below would make them negative.
    if (field == value.end() || !field->is_number_integer() ||
        (field->is_number_unsigned() &&
         field->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))) {
        return std::nullopt;
    }
    return field->get<std::int64_t>();
}

// Expects whole lines that end in a line break, and their exact number. The counters change only
// after the write, so when it throws they still describe the file before it.
void DocumentDatabase::append(const std::string& lines, std::size_t lineCount) {
    std::string_view data = lines;
    std::string separated;
    if (m_endsWithoutLineBreak) {
        separated = '\n' + lines; // never continue a line that was cut short
        data = separated;
    }
    try {
        writeAll(m_file.get(), data, m_path);
    } catch (...) {
        // Leave no partial line behind for later writes to continue.
        [[maybe_unused]] const int ignored = ::ftruncate(m_file.get(), static_cast<off_t>(m_size));
        throw;
    }
    m_size += data.size();
    m_lines += lineCount;
    m_endsWithoutLineBreak = false;
}

std::vector<std::int64_t> DocumentDatabase::addAll(std::string_view store, std::span<const Json> values) {
    auto found = m_stores.find(store);
    const std::optional<std::int64_t> highest =
        found == m_stores.end() ? std::nullopt : found->second.highestKey;
    const std::int64_t first = highest ? *highest : 0;
    if (first > INT64_MAX - static_cast<std::int64_t>(values.size())) {
        throw std::overflow_error("no more keys in store \"" + std::string(store) + "\" of " +
                                  m_path.string());
    }

    const std::string storeJson = storeText(store);
    std::string lines;
    std::vector<std::int64_t> keys;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> places; // offset and length of each line
    keys.reserve(values.size());
    places.reserve(values.size());
    const std::uint64_t base = m_size + (m_endsWithoutLineBreak ? 1 : 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int64_t key = first + 1 + static_cast<std::int64_t>(i);
        const std::size_t lineStart = lines.size();
        lines += R"({"key":)";
        lines += std::to_string(key);
        lines += R"(,"store":)";
        lines += storeJson;
        lines += R"(,"value":)";
        lines += values[i].dump(-1, ' ', false, Json::error_handler_t::replace);
        lines += '}';
        if (lines.size() - lineStart > UINT32_MAX) {
            throw std::length_error("a record of more than 4 GiB for store \"" + std::string(store) +
                                    "\" of " + m_path.string());
        }
        places.emplace_back(base + lineStart, lines.size() - lineStart);
        lines += '\n';
        keys.push_back(key);
    }
    if (values.empty()) {
        return keys;
    }
    append(lines, values.size());

    if (found == m_stores.end()) {
        found = m_stores.emplace(std::string(store), Store{}).first;
    }
    Store& target = found->second;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto order = orderOf(values[i]);
        bool existed = false;
        target.entryFor(keys[i], existed) =
            Entry{places[i].first, order.value_or(0), static_cast<std::uint32_t>(places[i].second),
                  order.has_value(), false};
    }
    target.highestKey = keys.back();
    compactIfWasteful();
    return keys;
}

std::int64_t DocumentDatabase::add(std::string_view store, const Json& value) {
    return addAll(store, std::span<const Json>(&value, 1)).front();
}

std::vector<DocumentDatabase::Record> DocumentDatabase::find(std::string_view store,
                                                             std::span<const Criterion> criteria) {
    return findAs<Record>(store, criteria, [](std::int64_t key, ValueView value) {
        if (const auto* element = std::get_if<const simdjson::dom::element*>(&value)) {
            return Record{key, jsonFromSimdjson(**element)};
        }
        return Record{key, *std::get<const Json*>(value)};
    });
}

void DocumentDatabase::visit(
    std::string_view store, std::span<const Criterion> criteria,
    const std::function<void(std::size_t count)>& prepare,
    const std::function<void(std::size_t place, std::int64_t key, ValueView value)>& visit) {
    const auto found = m_stores.find(store);
    if (found == m_stores.end()) {
        prepare(0);
        return;
    }
    struct Match {
        std::int64_t key;
        Entry* entry;
    };
    std::vector<Match> matches;
    for (auto& [key, entry] : found->second.entries) {
        if (entry.deleted) {
            continue;
        }
        const std::optional<std::int64_t> order =
            entry.hasOrder ? std::optional<std::int64_t>(entry.order) : std::nullopt;
        if (std::all_of(criteria.begin(), criteria.end(),
                        [&](const Criterion& criterion) { return criterion.matches(order); })) {
            matches.push_back({key, &entry});
        }
    }
    // Records without order first, then by order; keys (already ascending) break ties. Log records
    // usually come in that order already.
    const auto byOrder = [](const Match& a, const Match& b) {
        if (a.entry->hasOrder != b.entry->hasOrder) {
            return !a.entry->hasOrder;
        }
        return a.entry->order < b.entry->order;
    };
    if (!std::is_sorted(matches.begin(), matches.end(), byOrder)) {
        std::stable_sort(matches.begin(), matches.end(), byOrder);
    }
    prepare(matches.size());

    // Read in file order, place in result order.
    std::vector<std::size_t> byOffset(matches.size());
    std::iota(byOffset.begin(), byOffset.end(), std::size_t{0});
    const auto byFilePlace = [&](std::size_t a, std::size_t b) {
        return matches[a].entry->offset < matches[b].entry->offset;
    };
    if (!std::is_sorted(byOffset.begin(), byOffset.end(), byFilePlace)) {
        std::sort(byOffset.begin(), byOffset.end(), byFilePlace);
    }
    LineReader reader(m_file.get(), m_path);
    simdjson::dom::parser parser;
    for (const std::size_t index : byOffset) {
        const Match& match = matches[index];
        const std::string_view line = reader.read(match.entry->offset, match.entry->length);
        const bool read =
            withRecordValue(parser, line, [&](ValueView value) { visit(index, match.key, value); });
        if (!read) {
            // Opening checked the line's shape only: a damaged document shows here. It leaves the index
            // as if deleted, and the next rewrite leaves it out.
            match.entry->deleted = true;
            ++m_obsoleteLines;
            if (m_reportProblem) {
                m_reportProblem("skipped record " + std::to_string(match.key) + " of " + m_path.string() +
                                ": it is damaged");
            }
        }
    }
}

std::size_t DocumentDatabase::remove(std::string_view store, std::span<const Criterion> criteria) {
    const auto found = m_stores.find(store);
    if (found == m_stores.end()) {
        return 0;
    }
    // Pointers into the index stay usable because append does not touch the stores.
    std::vector<Entry*> doomed;
    std::string lines;
    const std::string storeJson = storeText(store);
    for (auto& [key, entry] : found->second.entries) {
        if (entry.deleted) {
            continue;
        }
        const std::optional<std::int64_t> order =
            entry.hasOrder ? std::optional<std::int64_t>(entry.order) : std::nullopt;
        if (std::all_of(criteria.begin(), criteria.end(),
                        [&](const Criterion& criterion) { return criterion.matches(order); })) {
            doomed.push_back(&entry);
            lines += R"({"key":)";
            lines += std::to_string(key);
            lines += R"(,"deleted":true,"store":)";
            lines += storeJson;
            lines += "}\n";
        }
    }
    if (doomed.empty()) {
        return 0;
    }
    // All deletions go out in one append. If it fails, the file is cut back and no record is
    // marked as deleted.
    append(lines, doomed.size());
    for (Entry* entry : doomed) {
        *entry = Entry{};
        // The entry stays in the index as a deletion mark until compact removes it.
        entry->deleted = true;
    }
    m_obsoleteLines += doomed.size(); // each deletion supersedes a record line
    // A rewrite erases the entries that `doomed` points to, so only its size may be used after
    // this.
    compactIfWasteful();
    return doomed.size();
}

DocumentDatabase::Statistics DocumentDatabase::statistics() const {
    Statistics statistics{m_lines, m_obsoleteLines, 0, m_size};
    for (const auto& [name, store] : m_stores) {
        // Live records are counted afresh by walking the entries, as deleted ones stay there for a
        // while. The line counts and the size are running figures.
        statistics.liveRecords +=
            static_cast<std::size_t>(std::count_if(store.entries.begin(), store.entries.end(),
                                                   [](const auto& item) { return !item.second.deleted; }));
    }
    return statistics;
}

void DocumentDatabase::compactIfWasteful() {
    // Asks for more than 5 obsolete lines that also make up more than a fifth of all. With 6 of
    // them a file of 30 lines stays as it is, since 6 * 5 is not above 30, while one of 29 is
    // rewritten.
    if (m_obsoleteLines <= 5 || m_obsoleteLines * 5 <= m_lines) {
        return;
    }
    try {
        compact();
    } catch (const std::exception& error) {
        // The write before succeeded; the file just stays longer than needed until the next try.
        if (m_reportProblem) {
            m_reportProblem("cannot rewrite " + m_path.string() + " compactly: " + error.what());
        }
    }
}

// Until the rename has worked, the index and m_file are left alone, so after an error the database
// goes on with the old file.
void DocumentDatabase::compact() {
    const fs::path temporary = temporaryPathOf(m_path);
    struct stat current {};
    if (::fstat(m_file.get(), &current) != 0) {
        throwSystemError("cannot inspect " + m_path.string());
    }
    // The new file takes over the permission bits of the old one. It later becomes m_file, so it
    // needs reading and appending just as in open. O_TRUNC clears what an earlier attempt may have
    // left.
    FileHandle out(::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC,
                          current.st_mode & 07777));
    if (!out) {
        throwSystemError("cannot create " + temporary.string());
    }
    // Locked before the rename, so that another process which opens the new file by its name
    // already finds it taken.
    [[maybe_unused]] const int locked = ::flock(out.get(), LOCK_EX | LOCK_NB); // new: nobody else holds it

    struct Live {
        Entry* entry;
    };
    std::vector<Live> live;
    for (auto& [name, store] : m_stores) {
        for (auto& [key, entry] : store.entries) {
            if (!entry.deleted) {
                live.push_back({&entry});
            }
        }
    }
    // Sorting by offset lets the reader go through the old file once from front to back and keeps
    // the lines in their order.
    std::sort(live.begin(), live.end(),
              [](const Live& a, const Live& b) { return a.entry->offset < b.entry->offset; });

    // The new places are collected apart from the index, because the entries must keep their old
    // offsets while lines are read and in case the rewrite fails.
    std::vector<std::uint64_t> newOffsets;
    newOffsets.reserve(live.size());
    try {
        std::string buffer = headerLine(m_version);
        std::uint64_t written = 0;
        LineReader reader(m_file.get(), m_path);
        for (const Live& item : live) {
            // Bytes already written plus those waiting in the buffer. After a header of 30 bytes,
            // lines of 100 and 50 start at 30 and 131, and the file ends at 182.
            newOffsets.push_back(written + buffer.size());
            // Lines are copied byte for byte without parsing, so their lengths in the index stay
            // right.
            buffer += reader.read(item.entry->offset, item.entry->length);
            buffer += '\n';
            if (buffer.size() >= chunkSize) {
                writeAll(out.get(), buffer, temporary);
                written += buffer.size();
                buffer.clear();
            }
        }
        writeAll(out.get(), buffer, temporary);
        written += buffer.size();
        // The contents must be on disk before the rename; otherwise a crash could leave the name
        // on a file whose data never arrived.
        if (::fsync(out.get()) != 0) {
            throwSystemError("cannot write " + temporary.string());
        }
        if (::rename(temporary.c_str(), m_path.c_str()) != 0) {
            throwSystemError("cannot move " + temporary.string() + " into place");
        }
        m_size = written;
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }

    // The new file holds the data now; make its name durable too.
    const fs::path directory = m_path.has_parent_path() ? m_path.parent_path() : fs::path(".");
    if (const FileHandle directoryHandle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        directoryHandle) {
        // A failure is ignored, since the rename has already taken effect for running programs.
        [[maybe_unused]] const int synced = ::fsync(directoryHandle.get());
    }
    m_file = std::move(out);
    for (std::size_t i = 0; i < live.size(); ++i) {
        // Both lists are in the order of the old offsets, so equal positions mean the same record.
        live[i].entry->offset = newOffsets[i];
    }
    for (auto& [name, store] : m_stores) {
        // The deletion lines were not copied, so their marks go as well. The store and its highest
        // key remain, so this object does not hand out the removed keys again.
        std::erase_if(store.entries, [](const auto& item) { return item.second.deleted; });
    }
    // The header and one line for each live record.
    m_lines = 1 + live.size();
    m_obsoleteLines = 0;
    m_endsWithoutLineBreak = false;
}
