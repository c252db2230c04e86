/*
 * Reduces a failed request to the three cases a screen tells apart, looking only at the type of a
 * VelumiApiException.
 */
#include "velumi_connect_desktop/actions/ServiceFailure.h"

#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/actions/FailureKind.h"

ServiceFailure serviceFailureOf(const std::exception_ptr& failure) {
    if (const auto error = failureAs<VelumiApiException>(failure)) {
        switch (error->type()) {
        case ExceptionType::authenticationFailure:
            return ServiceFailure::sessionExpired;
        case ExceptionType::internetFailure:
            return ServiceFailure::noConnection;
        // Listed instead of a default, so that a new ExceptionType can draw a compiler warning
        // here.
        case ExceptionType::unknownFailure:
        case ExceptionType::clientFailure:
            break;
        }
    }
    return ServiceFailure::other;
}
