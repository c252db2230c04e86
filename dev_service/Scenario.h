#pragma once

// What tests and developers can switch in the service: the scenario settings and answers forced on
// the next requests to a path.

#include "dev_service/TokenIssuer.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace devservice {

// The error sub-identifier that a profile request gets when the profile limit is forced.
enum class ProfileLimit { off, profileCountLimited, profileCountLimt };

struct Scenario {
    bool accountRestricted = false;                // "/api/user/status" says restricted; new profiles refused
    ProfileLimit profileLimit = ProfileLimit::off; // refuse new profiles as over the limit
    int maxProfiles = 5;                           // the realm's limit, also enforced on new profiles
    int maxValid = 5;
    TokenLifetimes tokenLifetimes;
    bool emptyLogoUri = false;     // the realm's "logoURI" is ""
    bool denySignIn = false;       // the sign-in page redirects with error=access_denied
    bool autoSubmitSignIn = false; // the sign-in page submits itself once loaded
    bool signInFrame = false; // the sign-in page holds a frame of another origin that goes to the callback
    int certificateGrantKeyBytes = 32; // AES key of the certificate grant: 16, 24 or 32 bytes
    int profileValidityDays = 365;     // validity of new profiles; 0 or negative: already expired
    int profileStartDays = 0;          // new profiles begin this many days after they are issued (0: at once)
    bool jsonWithoutCharset = false; // JSON answers name no charset: "application/json" (UTF-8 all the same)

    bool operator==(const Scenario&) const = default;
};

// {"accountRestricted":false,"profileLimit":"off"|"profile_count_limited"|"profile_count_limt",
//  "maxProfiles":5,"maxValid":5,"accessTokenLifetime":3600,"refreshTokenLifetime":...,
//  "idTokenLifetime":3600,"emptyLogoUri":false,"denySignIn":false,"autoSubmitSignIn":false,
//  "signInFrame":false,"certificateGrantKeyBytes":32,"profileValidityDays":365,"profileStartDays":0,
//  "jsonWithoutCharset":false};
//  lifetimes in seconds, negative ones give expired tokens; a validity of 0 or fewer days gives a profile
//  that has already expired.
nlohmann::ordered_json scenarioToJson(const Scenario& scenario);
// `base` with the members of `changes` applied; throws std::invalid_argument for an unknown member or
// a value of the wrong type or range.
Scenario applyScenarioChanges(Scenario base, const nlohmann::json& changes);

struct ForcedAnswer {
    enum class Kind {
        status,  // answer `status` with `body`, or with the error body (and `errorSubId`) when empty
        empty,   // answer 204 without a body
        garbage, // answer 200 with a body that is not JSON
        drop,    // cut the connection after the answer's headers: the client sees a broken answer
        close,   // close the connection before a byte of an answer (HTTP clients may resend the request)
        delay,   // wait `delay`, then answer as usual
    };

    std::string path{};   // the decoded path, e.g. "/api/profile"; a trailing "*" matches any rest
    std::string method{}; // empty: any method
    Kind kind = Kind::status;
    int status = 500;
    std::string body{};
    std::string errorSubId{};
    std::chrono::milliseconds delay{0};
    int times = 1; // how many requests in a row get this answer

    bool matches(const std::string& requestMethod, const std::string& requestPath) const;
};

// {"path":"/api/profile","method":"GET","kind":"status"|"empty"|"garbage"|"drop"|"close"|"delay",
//  "status":500,"body":"","errorSubId":"","delayMs":0,"times":1}; only "path" and "kind" are needed;
// "kind" is also "close".
ForcedAnswer forcedAnswerFromJson(const nlohmann::json& json);

} // namespace devservice
