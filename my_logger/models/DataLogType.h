#pragma once

#include "my_logger/core/EnumInfo.h"

// The category of a log record. The records this program makes carry none; the category exists in the
// record format only.
enum class DataLogType { DEFAULT, DEVICE, LOCATION, NOTIFICATION, NETWORK, DATABASE, ERRORS };

template <>
struct EnumInfo<DataLogType> {
    static constexpr std::string_view typeName = "DataLogType";
    static constexpr std::array<std::string_view, 7> names{"DEFAULT", "DEVICE",   "LOCATION", "NOTIFICATION",
                                                           "NETWORK", "DATABASE", "ERRORS"};
};
