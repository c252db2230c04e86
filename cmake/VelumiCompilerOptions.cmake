# Warnings, sanitizers and fuzzing switches shared by every target.

add_compile_options(-Wall -Wextra -Wpedantic)

# ccache, when installed, with paths taken relative to the checkout, so that a second checkout or
# build folder of the same sources reuses the objects.
find_program(VELUMI_CCACHE ccache)
if(VELUMI_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(_velumi_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        ${VELUMI_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_velumi_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_velumi_launcher})
endif()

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
