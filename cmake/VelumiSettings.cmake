# Build settings. They are compiled into the program: there is no configuration file at run time.
#
# VELUMI_DEV_BUILD switches the defaults to the local provisioning service (dev_service/) on fixed
# loopback ports and trusts the CA that the build generates for it. Release builds never trust it.

set(VELUMI_APP_ID "org.velumi.Connect")

option(VELUMI_DEV_BUILD "Talk to the local provisioning service instead of the real one" OFF)

set(VELUMI_DEV_AUTH_PORT 47441 CACHE STRING "Sign-in server port of the local provisioning service (dev builds)")
set(VELUMI_DEV_API_PORT 47442 CACHE STRING "API server port of the local provisioning service (dev builds)")
set(VELUMI_DEV_CONTROL_PORT 47440 CACHE STRING "Control port of the local provisioning service (dev builds)")
set(VELUMI_DEV_CA_DIR "${CMAKE_BINARY_DIR}/dev-ca" CACHE PATH
    "Where the build keeps the CA of the local provisioning service (dev builds)")

if(VELUMI_DEV_BUILD)
    set(_auth "https://localhost:${VELUMI_DEV_AUTH_PORT}")
    set(_api "https://localhost:${VELUMI_DEV_API_PORT}")
    set(_ca "${VELUMI_DEV_CA_DIR}/ca.pem")
    set(_logo "https://localhost:${VELUMI_DEV_API_PORT}/api/static/fallback-logo.svg")
else()
    set(_auth "https://auth.velumi.org")
    set(_api "https://api.velumi.org")
    set(_ca "")
    set(_logo "https://static.velumi.org/img/velumi-logo.png")
endif()

set(VELUMI_AUTH_URI "${_auth}" CACHE STRING "Base URI of the sign-in (OAuth) server; only its authority is used")
set(VELUMI_API_URI "${_api}" CACHE STRING "Base URI of the API server; only its authority is used")
set(VELUMI_CLIENT_ID "264187013378512384.velumi.auth" CACHE STRING "OAuth client identifier (18 digits + .velumi.auth)")
set(VELUMI_LEGACY_BUNDLE_PASSWORD "quorbint" CACHE STRING "Password of the PKCS#12 bundles of legacy 'cert' records")
set(VELUMI_LEGACY_RADIUS_CN "radius.velumi.org" CACHE STRING "RADIUS server name given to profiles migrated from a 'cert' record")
set(VELUMI_FALLBACK_LOGO_URI "${_logo}" CACHE STRING "Logo shown on the account page when the realm has none")
set(VELUMI_EXTRA_CA_FILE "${_ca}" CACHE FILEPATH
    "PEM file of one more CA that the HTTP client trusts (empty in release builds)")
set(VELUMI_VERSION "${PROJECT_VERSION}" CACHE STRING "Version shown in the caption bar")
set(VELUMI_REQUEST_TIMEOUT_S 30 CACHE STRING
    "Seconds within which every request to the service (and the realm logo) must be complete")

if(NOT VELUMI_REQUEST_TIMEOUT_S MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "VELUMI_REQUEST_TIMEOUT_S '${VELUMI_REQUEST_TIMEOUT_S}' is not a positive number of seconds")
endif()

# The values above are cache variables: a build folder first configured as a development build keeps
# the local service's addresses and CA when VELUMI_DEV_BUILD is turned off later. A release must never
# carry them, so such a configuration stops here.
if(NOT VELUMI_DEV_BUILD)
    include(VelumiReleaseGuard)
    velumi_release_guard(
        URIS VELUMI_AUTH_URI VELUMI_API_URI VELUMI_FALLBACK_LOGO_URI
        CA_FILE VELUMI_EXTRA_CA_FILE
        BUILD_TREE "${CMAKE_BINARY_DIR}")
endif()

if(NOT VELUMI_CLIENT_ID MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]\\.velumi\\.auth$")
    message(WARNING "VELUMI_CLIENT_ID '${VELUMI_CLIENT_ID}' is not 18 digits followed by .velumi.auth")
endif()

# The values end up in C++ string literals: escape backslashes and quotes.
function(_velumi_cxx_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

foreach(_setting APP_ID AUTH_URI API_URI CLIENT_ID LEGACY_BUNDLE_PASSWORD LEGACY_RADIUS_CN FALLBACK_LOGO_URI
                 EXTRA_CA_FILE VERSION)
    _velumi_cxx_string(VELUMI_CXX_${_setting} "${VELUMI_${_setting}}")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConfig.h.in ${CMAKE_BINARY_DIR}/generated/BuildConfig.h @ONLY)
add_library(velumi_build_config INTERFACE)
target_include_directories(velumi_build_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
