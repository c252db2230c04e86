# velumi_release_guard(URIS VAR... CA_FILE VAR BUILD_TREE DIR)
#
# Stops the configuration of a build that is not a development build when one of the service
# addresses named by URIS points at this computer (localhost, a 127.x.x.x address in any of the forms
# the resolver accepts, ::1, 0.0.0.0), or
# when the extra CA file named by CA_FILE lies inside the build tree DIR (where a development build
# generates the CA of the local provisioning service). The message says which setting is wrong and
# how to get a clean release folder.

# The host is read as the resolver reads it (cmake/loopback-addresses): 127.1, 0x7f000001 and the other
# inet_aton forms, IPv6 literals, localhost with a trailing dot or percent-encoded, ...
set(_VELUMI_LOOPBACK_ADDRESSES "${CMAKE_CURRENT_LIST_DIR}/loopback-addresses")

function(_velumi_is_loopback out uri)
    find_program(VELUMI_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
    if(NOT VELUMI_PYTHON3)
        find_program(VELUMI_PYTHON3 NAMES python3 REQUIRED)
    endif()
    execute_process(COMMAND "${VELUMI_PYTHON3}" "${_VELUMI_LOOPBACK_ADDRESSES}" "${uri}"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(rc EQUAL 0)
        set(${out} FALSE PARENT_SCOPE)
    elseif(rc EQUAL 1)
        set(${out} TRUE PARENT_SCOPE)
    else()
        message(FATAL_ERROR "cmake/loopback-addresses could not check '${uri}': ${err}")
    endif()
endfunction()

function(velumi_release_guard)
    cmake_parse_arguments(ARG "" "CA_FILE;BUILD_TREE" "URIS" ${ARGN})
    set(problems "")
    foreach(var IN LISTS ARG_URIS)
        _velumi_is_loopback(loopback "${${var}}")
        if(loopback)
            string(APPEND problems "\n  ${var} is '${${var}}', an address of this computer")
        endif()
    endforeach()

    set(ca "${${ARG_CA_FILE}}")
    if(NOT ca STREQUAL "")
        get_filename_component(ca_real "${ca}" REALPATH BASE_DIR "${ARG_BUILD_TREE}")
        get_filename_component(tree_real "${ARG_BUILD_TREE}" REALPATH)
        cmake_path(IS_PREFIX tree_real "${ca_real}" NORMALIZE inside)
        if(inside)
            string(APPEND problems
                "\n  ${ARG_CA_FILE} is '${ca}', a file inside the build tree (the development CA)")
        endif()
    endif()

    if(NOT problems STREQUAL "")
        message(FATAL_ERROR
            "This is not a development build (VELUMI_DEV_BUILD is OFF), but it carries development "
            "settings:${problems}\n"
            "A release must not trust the local provisioning service. These values were most likely "
            "kept in the cache from an earlier development configuration of this folder. Configure a "
            "fresh folder (cmake --preset release --fresh, which scripts/package does) or set the "
            "values to the real service.")
    endif()
endfunction()
