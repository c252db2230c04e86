#pragma once

#include "my_logger/models/DataLogType.h"
#include "my_logger/models/LogLevel.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace simdjson::dom {
class element;
}

// One log record. Every field is optional; the field names are also the keys of the JSON form.
class Log {
public:
    std::optional<QString> className;  // empty text when the caller is not a method of a class
    std::optional<QString> methodName; // method or function of the calling code
    std::optional<QString> text;       // the message
    std::optional<QString> timestamp;  // local time of recording, see Utils::getCurrentTime
    std::optional<QString> exception;  // text form of the error passed to MyLogger::log
    std::optional<DataLogType> dataLogType;
    std::optional<std::int64_t> timeInMillis; // milliseconds since the Unix epoch at recording
    std::optional<LogLevel> logLevel;
    std::optional<QString> stacktrace;

    Log() = default;
    // Throws std::invalid_argument ("DataLogType is not: DataLogType") when the category is not one of
    // the configured category values.
    Log(std::optional<QString> className, std::optional<QString> methodName, std::optional<QString> text,
        std::optional<QString> timestamp, std::optional<QString> exception,
        std::optional<DataLogType> dataLogType, std::optional<std::int64_t> timeInMillis,
        std::optional<LogLevel> logLevel, std::optional<QString> stacktrace);

    // The JSON form: the nine keys in a fixed order, absent fields as null.
    nlohmann::ordered_json toJson() const;

    // Reads the nine keys; a missing key or null gives an absent field, level and category names are
    // matched without regard to letter case. Throws when the value is not an object, a field has the
    // wrong JSON type or a name matches no value.
    static Log fromJson(const nlohmann::ordered_json& json);
    // The same from simdjson's reading of the record, without an intermediate JSON tree (the log database
    // reads its records this way). A name of its own: as an overload of fromJson, every call with a
    // nlohmann::json would have to see simdjson's complete type.
    static Log fromSimdjson(const simdjson::dom::element& json);

    // The text form: the configured format with its placeholders filled in, ended by a line break.
    // Throws std::logic_error when timestamp, text, className or methodName is absent.
    QString toString() const;

    friend bool operator==(const Log&, const Log&) = default;
};
