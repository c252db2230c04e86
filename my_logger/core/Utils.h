#pragma once

#include "my_logger/core/EnumInfo.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

struct LogConfig;

// Clock readings and enumeration names for the logger.
class Utils {
public:
    // The current local time as "yyyy-MM-dd HH:mm:ss.mmm", followed by three more digits with the
    // microseconds within the millisecond when those are not zero. The configuration does not
    // influence the result.
    static QString getCurrentTime(const LogConfig& config);

    // Milliseconds since the Unix epoch, rounded down.
    static std::int64_t getCurrentTimeInMillis();

    // The name of the value ("INFO" for LogLevel::INFO); absent for an absent value.
    template <NamedEnum E>
    static std::optional<QString> fromEnumToString(std::optional<E> value) {
        if (!value) {
            return std::nullopt;
        }
        const std::string_view name = enumName(*value);
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }

    // The first of the values whose name equals the text, compared without regard to letter case;
    // absent for absent text. Throws std::out_of_range when none matches.
    template <NamedEnum E>
    static std::optional<E> toEnum(std::span<const E> values, const std::optional<QString>& text) {
        if (!text) {
            return std::nullopt;
        }
        for (const E value : values) {
            const std::string_view name = enumName(value);
            if (QString::compare(QLatin1StringView(name.data(), static_cast<qsizetype>(name.size())), *text,
                                 Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        throw std::out_of_range("No element: no " + std::string(EnumInfo<E>::typeName) + " is named \"" +
                                text->toStdString() + "\"");
    }
};

// The local time of the given moment in the format of Utils::getCurrentTime.
QString formatLocalTime(std::chrono::system_clock::time_point time);
