# Runs velumi_release_guard on a table of settings, each in a child cmake, and checks which ones stop
# the configuration and that the message names the setting.
# Usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P release-guard-cases.cmake
cmake_minimum_required(VERSION 3.25)

set(tree "${WORK_DIR}/tree")
file(MAKE_DIRECTORY "${tree}/dev-ca")
file(WRITE "${tree}/dev-ca/ca.pem" "")
file(MAKE_DIRECTORY "${WORK_DIR}/elsewhere")
file(WRITE "${WORK_DIR}/elsewhere/ca.pem" "")

# expected outcome | URI | extra CA file
set(cases
    "ok|https://api.velumi.org|"
    "ok|https://api.velumi.org:443/path|"
    "ok|https://localhost.velumi.org|"
    "ok|https://127.velumi.org|"
    "ok|https://api.velumi.org|${WORK_DIR}/elsewhere/ca.pem"
    "stop|https://localhost:47442|"
    "stop|https://LOCALHOST.:47442/api|"
    "stop|https://dev.localhost|"
    "stop|https://user@localhost|"
    "stop|https://127.0.0.1:47442|"
    "stop|https://127.1.2.3|"
    "stop|https://[::1]:47442|"
    "stop|https://[0:0:0:0:0:0:0:1]|"
    "stop|https://[::ffff:127.0.0.1]|"
    "stop|https://0.0.0.0:8443|"
    "ok|https://128.0.0.1|"
    "ok|https://127.0.0.1.velumi.org|"
    "ok|https://0x7f.velumi.org|"
    "ok|https://[2001:db8::1]:443|"
    "stop|https://127.1|"
    "stop|https://0x7f000001|"
    "stop|https://2130706433:47442|"
    "stop|https://0177.0.0.1|"
    "stop|https://0x7f.0.0.1|"
    "stop|https://0|"
    "stop|https://[::ffff:7f00:1]|"
    "stop|https://[::127.0.0.1]|"
    "stop|https://[::]|"
    "stop|https://localhost.|"
    "stop|https://%6cocalhost|"
    "stop|https://ip6-localhost|"
    "stop|https://api.velumi.org|${tree}/dev-ca/ca.pem"
    "stop|https://api.velumi.org|dev-ca/ca.pem"
    "stop|https://api.velumi.org|${tree}/dev-ca/../dev-ca/ca.pem"
)

set(failures 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 expected)
    list(GET fields 1 uri)
    list(LENGTH fields n)
    set(ca "")
    if(n GREATER 2)
        list(GET fields 2 ca)
    endif()
    file(WRITE "${WORK_DIR}/case.cmake"
        "cmake_minimum_required(VERSION 3.25)\n"
        "list(APPEND CMAKE_MODULE_PATH \"${SOURCE_DIR}/cmake\")\n"
        "include(VelumiReleaseGuard)\n"
        "set(VELUMI_API_URI \"${uri}\")\n"
        "set(VELUMI_EXTRA_CA_FILE \"${ca}\")\n"
        "velumi_release_guard(URIS VELUMI_API_URI CA_FILE VELUMI_EXTRA_CA_FILE BUILD_TREE \"${tree}\")\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -P "${WORK_DIR}/case.cmake"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(rc EQUAL 0)
        set(actual ok)
    else()
        set(actual stop)
    endif()
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "URI '${uri}', CA '${ca}': expected ${expected}, got ${actual}\n${err}")
        math(EXPR failures "${failures} + 1")
    elseif(actual STREQUAL "stop" AND NOT err MATCHES "VELUMI_DEV_BUILD is OFF")
        message(SEND_ERROR "URI '${uri}', CA '${ca}': stopped without the explanation:\n${err}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} case(s) failed")
endif()
