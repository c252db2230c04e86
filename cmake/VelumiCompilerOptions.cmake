# Warnings, sanitizers and fuzzing switches shared by every target.

add_compile_options(-Wall -Wextra -Wpedantic)

option(VELUMI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELUMI_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

option(VELUMI_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(VELUMI_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELUMI_FUZZ needs clang: configure with the 'fuzz' preset")
endif()
if(VELUMI_FUZZ)
    # Instrument every library so the fuzzers see coverage of the project's code.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Stack traces in the log name functions only when the symbols are exported.
set(CMAKE_ENABLE_EXPORTS ON)
