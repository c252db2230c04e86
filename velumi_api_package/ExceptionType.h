#pragma once

#include <QString>

// The kind of a VelumiApiException; the screens choose their messages by it.
enum class ExceptionType {
    authenticationFailure, // no valid access token could be obtained
    internetFailure,       // the HTTP client could not carry out a request
    unknownFailure,        // a status the operation does not accept, and no client error
    clientFailure,         // a status from 400 to 499; the decoded error body is attached
};

// "ExceptionType." followed by the member's name.
QString toString(ExceptionType type);
