# Builds one layering probe and checks that its header was found (reachable) or not (private).
#   cmake -DBUILD_DIR=... -DPROBE=... -DHEADER=... -DEXPECTATION=reachable|private -P check-probe.cmake
execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
string(FIND "${output}" "${HEADER}: No such file or directory" missing)
if(EXPECTATION STREQUAL "reachable")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} should be reachable, but the probe did not build:\n${output}")
    endif()
elseif(EXPECTATION STREQUAL "private")
    if(result EQUAL 0)
        message(FATAL_ERROR "${HEADER} should be out of reach, but the probe built")
    endif()
    if(missing EQUAL -1)
        message(FATAL_ERROR "The probe failed for another reason than ${HEADER} being out of reach:\n${output}")
    endif()
else()
    message(FATAL_ERROR "EXPECTATION must be reachable or private, not '${EXPECTATION}'")
endif()
message(STATUS "${HEADER}: ${EXPECTATION}")
