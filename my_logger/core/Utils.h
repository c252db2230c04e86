#pragma once

#include "my_logger/core/EnumInfo.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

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

    // The same for UTF-8 text, without making a QString of it when it is ASCII (the usual case).
    template <NamedEnum E>
    static std::optional<E> toEnumFromUtf8(std::span<const E> values, std::optional<std::string_view> text) {
        if (!text) {
            return std::nullopt;
        }
        const bool ascii = std::all_of(text->begin(), text->end(), [](char c) { return (c & 0x80) == 0; });
        if (!ascii) {
            // Case folding beyond ASCII ("ſ" matches "s") is QString's.
            return toEnum<E>(values, QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size())));
        }
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        for (const E value : values) {
            const std::string_view name = enumName(value);
            if (std::equal(name.begin(), name.end(), text->begin(), text->end(),
                           [&](char a, char b) { return lower(a) == lower(b); })) {
                return value;
            }
        }
        throw std::out_of_range("No element: no " + std::string(EnumInfo<E>::typeName) + " is named \"" +
                                std::string(*text) + "\"");
    }
};

// The local time of the given moment in the format of Utils::getCurrentTime.
QString formatLocalTime(std::chrono::system_clock::time_point time);
