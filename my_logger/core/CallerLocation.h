#pragma once

// The place of a call, taken as a default argument so that it names the caller.
//
// std::source_location where the standard library provides it. Clang before 15 cannot use libstdc++'s
// (it lacks __builtin_source_location); there a stand-in with the same members is used, which names
// the function without its class. Only the fuzzing build, made with clang 14, needs it.

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>

using CallerLocation = std::source_location;

#else
#include <cstdint>

class CallerLocation {
public:
    static constexpr CallerLocation current(const char* function = __builtin_FUNCTION(),
                                            const char* file = __builtin_FILE(),
                                            std::uint_least32_t line = __builtin_LINE()) noexcept {
        CallerLocation location;
        location.m_function = function;
        location.m_file = file;
        location.m_line = line;
        return location;
    }
    constexpr const char* function_name() const noexcept { return m_function; }
    constexpr const char* file_name() const noexcept { return m_file; }
    constexpr std::uint_least32_t line() const noexcept { return m_line; }
    constexpr std::uint_least32_t column() const noexcept { return 0; }

private:
    const char* m_function = "";
    const char* m_file = "";
    std::uint_least32_t m_line = 0;
};
#endif
