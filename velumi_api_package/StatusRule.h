#pragma once

#include "velumi_api_package/src/HttpResponse.h"

#include <QString>

// The status rule of the profile requests, each with its label ("getUserProfiles", "revoke", ...):
//  - 200: returns;
//  - 400 to 499: throws VelumiApiException clientFailure, "<label> client failure", with the body
//    decoded as ApiErrorResult (a body that is no such object throws that FormatError instead);
//  - anything else: throws VelumiApiException unknownFailure,
//    "<label> status code >=500, possible server failure".
void applyStatusRule(const HttpResponse& response, const QString& label);
