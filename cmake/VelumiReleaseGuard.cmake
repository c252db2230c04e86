# velumi_release_guard(URIS VAR... CA_FILE VAR BUILD_TREE DIR)
#
# Stops the configuration of a build that is not a development build when one of the service
# addresses named by URIS points at this computer (localhost, a 127.x.x.x address, ::1, 0.0.0.0), or
# when the extra CA file named by CA_FILE lies inside the build tree DIR (where a development build
# generates the CA of the local provisioning service). The message says which setting is wrong and
# how to get a clean release folder.

function(_velumi_uri_host out uri)
    # scheme://[userinfo@]host[:port][/...]  ->  host, lower case, without IPv6 brackets
    set(host "")
    if(uri MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://([^/?#]*)")
        set(authority "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "^.*@" "" authority "${authority}")
        if(authority MATCHES "^\\[([^]]*)\\]")
            set(host "${CMAKE_MATCH_1}")
        else()
            string(REGEX REPLACE ":[0-9]*$" "" host "${authority}")
        endif()
    endif()
    string(TOLOWER "${host}" host)
    string(REGEX REPLACE "\\.$" "" host "${host}")
    set(${out} "${host}" PARENT_SCOPE)
endfunction()

function(_velumi_is_loopback out host)
    set(loopback FALSE)
    if(host STREQUAL "localhost" OR host MATCHES "\\.localhost$"
       OR host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$"
       OR host MATCHES "^(0+:)*0*:?:0*1$" OR host STREQUAL "::1"
       OR host MATCHES "^::ffff:127\\."
       OR host STREQUAL "0.0.0.0" OR host STREQUAL "::")
        set(loopback TRUE)
    endif()
    set(${out} ${loopback} PARENT_SCOPE)
endfunction()

function(velumi_release_guard)
    cmake_parse_arguments(ARG "" "CA_FILE;BUILD_TREE" "URIS" ${ARGN})
    set(problems "")
    foreach(var IN LISTS ARG_URIS)
        _velumi_uri_host(host "${${var}}")
        _velumi_is_loopback(loopback "${host}")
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
