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

# Stack traces in the log name functions only when the symbols are exported. Development builds only:
# exporting every symbol (-rdynamic) hands an attacker a map of the program.
if(VELUMI_DEV_BUILD)
    set(CMAKE_ENABLE_EXPORTS ON)
endif()

# Release builds are hardened the way Debian builds its packages: buffer overflow checks in the C
# library (_FORTIFY_SOURCE), stack canaries, stack clash probes, control-flow protection where the
# processor has it, a position independent executable, and relocations resolved and made read-only at
# start (full RELRO). Every build that is not a development build gets them; instrumented builds
# (sanitizers, fuzzers) are development builds.
if(NOT VELUMI_DEV_BUILD AND NOT VELUMI_SANITIZE AND NOT VELUMI_FUZZ)
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES C CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # _FORTIFY_SOURCE needs optimisation; undefine first so a value from the environment cannot clash.
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
        -fstack-clash-protection -Wformat -Werror=format-security)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
        add_compile_options(-fcf-protection)
    endif()
    add_link_options(-Wl,-z,relro -Wl,-z,now)
    # Source file names (the log records its callers') relative to the checkout, not the build
    # machine's folders: the absolute path, and the relative one by which the compiler may see a
    # source file when the build folder lies outside the checkout (../../src/...).
    add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
    file(RELATIVE_PATH _velumi_source_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
    if(_velumi_source_from_build MATCHES "^\\.\\./")
        add_compile_options(-ffile-prefix-map=${_velumi_source_from_build}=.)
    endif()
endif()
