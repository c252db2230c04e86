#include "my_logger/core/Utils.h"

#include <cstdio>
#include <ctime>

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
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const auto micros = (sinceEpoch - wholeSeconds).count(); // 0 ... 999999
    const std::time_t asTimeT = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    localtime_r(&asTimeT, &local);

    char text[48];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                               local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                               static_cast<int>(micros / 1000));
    if (micros % 1000 != 0 && length > 0) {
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%03d",
                                static_cast<int>(micros % 1000));
    }
    return QString::fromLatin1(text, length);
}
