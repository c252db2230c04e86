#include "my_logger/models/Log.h"

#include "my_logger/core/Utils.h"
#include "my_logger/services/LogsConfiguration.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

Json textValue(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

template <NamedEnum E>
Json enumValue(const std::optional<E>& value) {
    const auto name = Utils::fromEnumToString(value);
    return name ? Json(name->toStdString()) : Json(nullptr);
}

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
    if (value->is_number_integer() &&
        !(value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX)) {
        return value->get<std::int64_t>();
    }
    throw std::invalid_argument(std::string("Log record member \"") + key + "\" is not a 64-bit integer");
}

template <NamedEnum E>
std::optional<E> readEnum(const Json& object, const char* key) {
    static constexpr auto values = enumValues<E>();
    return Utils::toEnum<E>(values, readText(object, key));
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
    if (dataLogType) {
        const auto& allowed = LogsConfiguration::instance().config.dataLogTypeValues;
        if (std::find(allowed.begin(), allowed.end(), *dataLogType) == allowed.end()) {
            throw std::invalid_argument("DataLogType is not: " +
                                        std::string(EnumInfo<DataLogType>::typeName));
        }
    }
}

Json Log::toJson() const {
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
    return Log(readText(json, "className"), readText(json, "methodName"), readText(json, "text"),
               readText(json, "timestamp"), readText(json, "exception"),
               readEnum<DataLogType>(json, "dataLogType"), readInteger(json, "timeInMillis"),
               readEnum<LogLevel>(json, "logLevel"), readText(json, "stacktrace"));
}

QString Log::toString() const {
    if (!timestamp || !text || !className || !methodName) {
        throw std::logic_error(
            "A log record without timestamp, text, className or methodName has no text form");
    }
    const LogConfig& config = LogsConfiguration::instance().config;
    const auto placeholderValue = [&](QStringView name) -> QString {
        if (name == u"time") {
            return *timestamp;
        }
        if (name == u"level") {
            return Utils::fromEnumToString(logLevel).value_or(QString());
        }
        if (name == u"class") {
            return *className;
        }
        if (name == u"method") {
            return *methodName;
        }
        if (name == u"dataLogType") {
            return Utils::fromEnumToString(dataLogType).value_or(config.defaultDataLogTypeText);
        }
        if (name == u"message") {
            return *text;
        }
        if (name == u"exception") {
            return exception.value_or(QString());
        }
        if (name == u"stacktrace") {
            return stacktrace.value_or(QString());
        }
        return QStringLiteral("{{") + name.toString() +
               QStringLiteral("}}"); // not a placeholder: copied unchanged
    };

    // One pass over the template, so that braces inside inserted values are never substituted again.
    const QString& format = config.logFormat;
    QString result;
    result.reserve(format.size() + text->size() + 64);
    qsizetype position = 0;
    while (position < format.size()) {
        const qsizetype open = format.indexOf(u"{{", position);
        const qsizetype close = open < 0 ? -1 : format.indexOf(u"}}", open + 2);
        if (close < 0) {
            result += QStringView(format).mid(position);
            break;
        }
        result += QStringView(format).mid(position, open - position);
        result += placeholderValue(QStringView(format).mid(open + 2, close - open - 2));
        position = close + 2;
    }
    result += u'\n';
    return result;
}
