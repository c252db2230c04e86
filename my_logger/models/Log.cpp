/*
 * Turns log records into JSON and back, and into the configured line of text. Reading has two
 * routes, one over an nlohmann tree through the free read functions and one over simdjson elements
 * through SimdRecord; both treat a missing member like null, reject wrong types and end in the
 * nine-argument constructor, which checks the category against the configuration. For the text
 * form, the format is split into literal and placeholder parts that are cached per thread, and
 * toString fills the placeholders from the record.
 */
#include "my_logger/models/Log.h"

#include "my_logger/core/Utils.h"
#include "my_logger/services/LogsConfiguration.h"

#include <algorithm>
#include <array>
#include <simdjson.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Empty text becomes "" and absent text becomes null, so the two stay distinct through a round
// trip.
Json textValue(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

// Enumerations are stored by name, not by number. Renaming a value makes records stored under the
// old name unreadable, because the name lookup then throws.
template <NamedEnum E>
Json enumValue(const std::optional<E>& value) {
    const auto name = Utils::fromEnumToString(value);
    return name ? Json(name->toStdString()) : Json(nullptr);
}

// Folds "missing" and "null" into a null pointer, which the read functions turn into an absent
// field. The result points into the object and is valid only while that object lives unchanged.
const Json* member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::optional<QString> readText(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw std::invalid_argument(std::string("Log record member \"") + key + "\" is not a string");
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<std::int64_t> readInteger(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    // The parser keeps non-negative integers as unsigned, so the upper bound is checked before the
    // conversion: 9223372036854775807 passes, while 9223372036854775808 would wrap to a negative
    // number and is refused. A number written as 1.0 is a float and is refused too.
    if (value->is_number_integer() &&
        !(value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX)) {
        return value->get<std::int64_t>();
    }
    throw std::invalid_argument(std::string("Log record member \"") + key + "\" is not a 64-bit integer");
}

// Returns a view into the JSON string without copying it, so the result must be used while the
// object still exists.
std::optional<std::string_view> readUtf8(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw std::invalid_argument(std::string("Log record member \"") + key + "\" is not a string");
    }
    return value->get_ref<const std::string&>();
}

template <NamedEnum E>
std::optional<E> readEnum(const Json& object, const char* key) {
    static constexpr auto values = enumValues<E>();
    return Utils::toEnumFromUtf8<E>(values, readUtf8(object, key));
}

// The nine members of a record as simdjson reads them, each absent when missing or null. Where a member
// repeats, the last one counts, as in nlohmann::json's reading.
class SimdRecord {
public:
    // The enumerators index both names and m_members, so their order must match that of names:
    // timestamp is 3, and names[3] is "timestamp". A new field has to go to the same position in
    // both, and the two array sizes have to grow.
    enum Field {
        className,
        methodName,
        text,
        timestamp,
        exception,
        dataLogType,
        timeInMillis,
        logLevel,
        stacktrace
    };

    explicit SimdRecord(const simdjson::dom::element& json) {
        simdjson::dom::object object;
        if (json.get_object().get(object) != simdjson::SUCCESS) {
            throw std::invalid_argument("A log record must be a JSON object");
        }
        // One pass over the object collects the known members and skips unknown keys. Types are
        // checked later, when a field is read.
        for (const auto item : object) {
            const auto known = std::find(names.begin(), names.end(), item.key);
            if (known != names.end()) {
                // A null also overwrites what an earlier duplicate left: {"text":"a","text":null}
                // ends with text absent.
                m_members[static_cast<std::size_t>(known - names.begin())] =
                    item.value.is_null() ? std::nullopt : std::optional(item.value);
            }
        }
    }

    // The view points into the simdjson document, so the parser that owns the document must
    // outlive its use and must not parse again meanwhile.
    std::optional<std::string_view> utf8(Field field) const {
        const auto& value = m_members[field];
        if (!value) {
            return std::nullopt;
        }
        std::string_view content;
        if (value->get_string().get(content) != simdjson::SUCCESS) {
            throw std::invalid_argument("Log record member \"" + std::string(names[field]) +
                                        "\" is not a string");
        }
        return content;
    }

    std::optional<QString> string(Field field) const {
        const auto content = utf8(field);
        return content ? std::optional(
                             QString::fromUtf8(content->data(), static_cast<qsizetype>(content->size())))
                       : std::nullopt;
    }

    std::optional<std::int64_t> integer(Field field) const {
        const auto& value = m_members[field];
        if (!value) {
            return std::nullopt;
        }
        std::int64_t number = 0;
        // Fails for floats and for integers above the signed 64-bit range, which matches
        // readInteger on the other route.
        if (value->get_int64().get(number) != simdjson::SUCCESS) {
            throw std::invalid_argument("Log record member \"" + std::string(names[field]) +
                                        "\" is not a 64-bit integer");
        }
        return number;
    }

    template <NamedEnum E>
    std::optional<E> enumeration(Field field) const {
        static constexpr auto values = enumValues<E>();
        return Utils::toEnumFromUtf8<E>(values, utf8(field));
    }

private:
    static constexpr std::array<std::string_view, 9> names{"className",    "methodName", "text",
                                                           "timestamp",    "exception",  "dataLogType",
                                                           "timeInMillis", "logLevel",   "stacktrace"};
    std::array<std::optional<simdjson::dom::element>, 9> m_members;
};

enum class Placeholder { time, level, className, method, dataLogType, message, exception, stacktrace };

// A piece of the log format: fixed text or a placeholder.
struct FormatPart {
    // Used only when placeholder is absent.
    QString literal;
    std::optional<Placeholder> placeholder;
};

// Splits the format from left to right, gathering fixed text in literal until a known placeholder
// ends the run. Names must match exactly, including case. For example, "a{{x}}b{{time}}" gives two
// parts: the text "a{{x}}b", since x is unknown, and the time placeholder.
std::vector<FormatPart> parseFormat(const QString& format) {
    static constexpr std::pair<QStringView, Placeholder> names[] = {
        {u"time", Placeholder::time},
        {u"level", Placeholder::level},
        {u"class", Placeholder::className},
        {u"method", Placeholder::method},
        {u"dataLogType", Placeholder::dataLogType},
        {u"message", Placeholder::message},
        {u"exception", Placeholder::exception},
        {u"stacktrace", Placeholder::stacktrace},
    };
    std::vector<FormatPart> parts;
    QString literal;
    qsizetype position = 0;
    while (position < format.size()) {
        const qsizetype open = format.indexOf(u"{{", position);
        const qsizetype close = open < 0 ? -1 : format.indexOf(u"}}", open + 2);
        // Without a further complete pair of braces the rest is fixed text, including an unclosed
        // "{{".
        if (close < 0) {
            literal += QStringView(format).mid(position);
            break;
        }
        literal += QStringView(format).mid(position, open - position);
        const QStringView name = QStringView(format).mid(open + 2, close - open - 2);
        const auto known = std::find_if(std::begin(names), std::end(names),
                                        [&](const auto& entry) { return entry.first == name; });
        if (known == std::end(names)) {
            literal += QStringLiteral("{{") + name.toString() + QStringLiteral("}}"); // copied unchanged
        } else {
            if (!literal.isEmpty()) {
                // The exchange also empties literal, so the next run of fixed text starts afresh.
                parts.push_back({std::exchange(literal, QString()), std::nullopt});
            }
            parts.push_back({QString(), known->second});
        }
        position = close + 2;
    }
    if (!literal.isEmpty()) {
        parts.push_back({literal, std::nullopt});
    }
    return parts;
}

// The parts of the format, parsed again only when the format changes.
const std::vector<FormatPart>& formatParts(const QString& format) {
    // One cache per thread needs no lock. The returned reference stays valid until the same thread
    // calls again with a different format, so it should not be kept.
    thread_local QString parsedFormat;
    thread_local std::vector<FormatPart> parts;
    if (parts.empty() || parsedFormat != format) {
        // The new parts are in place before the format is recorded as parsed; if parsing throws,
        // the old format and its parts still belong together.
        parts = parseFormat(format);
        parsedFormat = format;
    }
    return parts;
}

} // namespace

Log::Log(std::optional<QString> className, std::optional<QString> methodName, std::optional<QString> text,
         std::optional<QString> timestamp, std::optional<QString> exception,
         std::optional<DataLogType> dataLogType, std::optional<std::int64_t> timeInMillis,
         std::optional<LogLevel> logLevel, std::optional<QString> stacktrace)
    : className(std::move(className))
    , methodName(std::move(methodName))
    , text(std::move(text))
    , timestamp(std::move(timestamp))
    , exception(std::move(exception))
    , dataLogType(dataLogType)
    , timeInMillis(timeInMillis)
    , logLevel(logLevel)
    , stacktrace(std::move(stacktrace)) {
    // In this body the names mean the parameters, not the fields. The text parameters have already
    // been moved from; dataLogType was copied and can still be read. An absent category passes
    // unchecked.
    if (dataLogType) {
        const auto& allowed = LogsConfiguration::instance().config.dataLogTypeValues;
        if (std::find(allowed.begin(), allowed.end(), *dataLogType) == allowed.end()) {
            throw std::invalid_argument("DataLogType is not: " +
                                        std::string(EnumInfo<DataLogType>::typeName));
        }
    }
}

Json Log::toJson() const {
    // An ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys in the output. The readers look members up by name and do not depend on it.
    Json json = Json::object();
    json["className"] = textValue(className);
    json["methodName"] = textValue(methodName);
    json["text"] = textValue(text);
    json["timestamp"] = textValue(timestamp);
    json["timeInMillis"] = timeInMillis ? Json(*timeInMillis) : Json(nullptr);
    json["exception"] = textValue(exception);
    json["dataLogType"] = enumValue(dataLogType);
    json["logLevel"] = enumValue(logLevel);
    json["stacktrace"] = textValue(stacktrace);
    return json;
}

Log Log::fromJson(const Json& json) {
    if (!json.is_object()) {
        throw std::invalid_argument("A log record must be a JSON object");
    }
    // The arguments are matched by position, and the first five share one type, so swapping two of
    // them would compile and silently mix up the fields.
    return Log(readText(json, "className"), readText(json, "methodName"), readText(json, "text"),
               readText(json, "timestamp"), readText(json, "exception"),
               readEnum<DataLogType>(json, "dataLogType"), readInteger(json, "timeInMillis"),
               readEnum<LogLevel>(json, "logLevel"), readText(json, "stacktrace"));
}

Log Log::fromSimdjson(const simdjson::dom::element& json) {
    // The record holds only handles into the document, but the texts are converted to QString, so
    // the returned Log no longer depends on the parser.
    const SimdRecord record(json);
    using Field = SimdRecord::Field;
    return Log(record.string(Field::className), record.string(Field::methodName), record.string(Field::text),
               record.string(Field::timestamp), record.string(Field::exception),
               record.enumeration<DataLogType>(Field::dataLogType), record.integer(Field::timeInMillis),
               record.enumeration<LogLevel>(Field::logLevel), record.string(Field::stacktrace));
}

QString Log::toString() const {
    // This check lets placeholderValue dereference these four fields without testing them again.
    // It applies even when the format does not use them.
    if (!timestamp || !text || !className || !methodName) {
        throw std::logic_error(
            "A log record without timestamp, text, className or methodName has no text form");
    }
    const LogConfig& config = LogsConfiguration::instance().config;
    const auto placeholderValue = [&](Placeholder placeholder) -> QString {
        switch (placeholder) {
        case Placeholder::time:
            return *timestamp;
        case Placeholder::level:
            return Utils::fromEnumToString(logLevel).value_or(QString());
        case Placeholder::className:
            return *className;
        case Placeholder::method:
            return *methodName;
        case Placeholder::dataLogType:
            // With the default configuration a record without a category reads "DataLogType.NONE".
            return Utils::fromEnumToString(dataLogType).value_or(config.defaultDataLogTypeText);
        case Placeholder::message:
            return *text;
        case Placeholder::exception:
            // An absent value leaves the spaces around its placeholder in place: under the default
            // format, a message without exception and stack trace is followed by two spaces before
            // the line break.
            return exception.value_or(QString());
        case Placeholder::stacktrace:
            return stacktrace.value_or(QString());
        }
        return {};
    };

    // Inserted values are never searched for placeholders again.
    const std::vector<FormatPart>& parts = formatParts(config.logFormat);
    QString result;
    // Only a size estimate to save reallocations; a long stack trace still makes the string grow.
    result.reserve(config.logFormat.size() + text->size() + 64);
    for (const FormatPart& part : parts) {
        if (part.placeholder) {
            result += placeholderValue(*part.placeholder);
        } else {
            result += part.literal;
        }
    }
    result += u'\n';
    return result;
}
