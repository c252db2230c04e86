#pragma once

#include "my_logger/core/EnumInfo.h"

// How stored log records are protected: they are stored as plain JSON.
enum class EncryptionType { NONE };

template <>
struct EnumInfo<EncryptionType> {
    static constexpr std::string_view typeName = "EncryptionType";
    static constexpr std::array<std::string_view, 1> names{"NONE"};
};
