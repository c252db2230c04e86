#pragma once

#include <exception>

// What a failed request to the service means for the screen that shows it.
enum class ServiceFailure {
    sessionExpired, // no valid access token could be had: the user signs in again
    noConnection,   // the service could not be reached
    other,
};

// The kind of `failure` (a VelumiApiException of authenticationFailure or internetFailure; anything
// else is `other`).
ServiceFailure serviceFailureOf(const std::exception_ptr& failure);
