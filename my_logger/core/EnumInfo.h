#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

// Names of the logger's enumerations. Each enumeration header specialises EnumInfo with its type name
// and the names of its values in declared order; a value's name is its identifier ("INFO") and its
// qualified text is "<type name>.<name>" ("LogLevel.INFO").
template <typename E>
struct EnumInfo;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumInfo<E>::typeName;
    EnumInfo<E>::names;
};

// Every value of E in declared order.
template <NamedEnum E>
constexpr auto enumValues() {
    std::array<E, EnumInfo<E>::names.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<E>(i);
    }
    return values;
}

// The name of a value ("INFO"); empty for a value outside the declared ones.
template <NamedEnum E>
constexpr std::string_view enumName(E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < EnumInfo<E>::names.size() ? EnumInfo<E>::names[index] : std::string_view{};
}
