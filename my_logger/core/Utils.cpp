/*
 * Reads the system clock for the logger, as a count of milliseconds or as local-time text, which
 * formatLocalTime builds digit by digit in a stack buffer.
 */
#include "my_logger/core/Utils.h"

#include <algorithm>
#include <ctime>
#include <string>

QString Utils::getCurrentTime(const LogConfig&) {
    return formatLocalTime(std::chrono::system_clock::now());
}

std::int64_t Utils::getCurrentTimeInMillis() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::milliseconds>(sinceEpoch).count();
}

QString formatLocalTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    // Rounding down, not toward zero, keeps the remainder non-negative before 1970: -1 µs becomes
    // second -1 with 999999 µs, where truncation would leave -1 and break the digit arithmetic in
    // put.
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const auto micros = (sinceEpoch - wholeSeconds).count(); // 0 ... 999999
    const std::time_t asTimeT = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    localtime_r(&asTimeT, &local);

    // Digits written by hand: snprintf took most of a log call's time.
    char text[48];
    char* out = text;
    const auto put = [&out](long value, int digits) {
        // Filling from the right gives the leading zeros: put(7, 2) writes "07". Digits beyond the
        // given width are dropped.
        for (int i = digits - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        out += digits;
    };
    const auto separator = [&out](char c) { *out++ = c; };
    const long year = local.tm_year + 1900L;
    if (year < 0 || year > 9999) {
        const std::string digits = std::to_string(year); // what %04d gives beyond four digits
        out = std::copy(digits.begin(), digits.end(), out);
    } else {
        put(year, 4);
    }
    separator('-');
    put(local.tm_mon + 1, 2);
    separator('-');
    put(local.tm_mday, 2);
    separator(' ');
    put(local.tm_hour, 2);
    separator(':');
    put(local.tm_min, 2);
    separator(':');
    put(local.tm_sec, 2);
    separator('.');
    put(static_cast<long>(micros / 1000), 3);
    // 123456 µs ends in ".123456" and 123000 µs in ".123", so the text length varies between
    // records.
    if (micros % 1000 != 0) {
        put(static_cast<long>(micros % 1000), 3);
    }
    const auto length = static_cast<qsizetype>(out - text);
    return QString::fromLatin1(text, length);
}
