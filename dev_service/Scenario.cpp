/*
 * Translates between the service's switchable settings and JSON, and decides which requests a
 * forced answer applies to. Incoming objects are walked member by member: the name picks a field,
 * small typed readers check the value, and an unknown name, a wrong type or a refused value ends
 * the walk with std::invalid_argument. Results are built in local values and returned only once
 * the whole object has passed. Nothing is kept between calls, so sharing and locking are left to
 * the caller.
 */
#include "dev_service/Scenario.h"

#include <stdexcept>

namespace devservice {

namespace {

// Gives the spellings that applyScenarioChanges reads back, so the two must change together. The
// last two names differ by one letter and are separate values; respelling the shorter one would
// merge two settings.
const char* profileLimitName(ProfileLimit limit) {
    switch (limit) {
    case ProfileLimit::off:
        return "off";
    case ProfileLimit::profileCountLimited:
        return "profile_count_limited";
    case ProfileLimit::profileCountLimt:
        return "profile_count_limt";
    }
    return "off";
}

// Turns the JSON library's type error into std::invalid_argument with the member's name, so
// callers have one exception type to handle. A "kind" of 5 read as a string, for example, ends
// here.
template <typename T>
T member(const nlohmann::json& value, const std::string& name) {
    try {
        return value.get<T>();
    } catch (const nlohmann::json::exception&) {
        throw std::invalid_argument("\"" + name + "\" has the wrong type");
    }
}

bool boolean(const nlohmann::json& value, const std::string& name) {
    if (!value.is_boolean()) {
        throw std::invalid_argument("\"" + name + "\" must be true or false");
    }
    return value.get<bool>();
}

// Checks the type before reading because get<std::int64_t>() accepts floating-point numbers and
// cuts them: 5.7 would quietly become 5. Here 5.7 is refused, and so is 5.0, which the library
// parses as a float.
std::int64_t integer(const nlohmann::json& value, const std::string& name) {
    if (!value.is_number_integer()) {
        throw std::invalid_argument("\"" + name + "\" must be an integer");
    }
    return value.get<std::int64_t>();
}

} // namespace

// Each inner pair starts with a string, so the initializer list becomes a JSON object rather than
// an array, and ordered_json keeps the members in this order. The names are those that
// applyScenarioChanges accepts, so a new setting needs an entry in both. Lifetimes go out as plain
// seconds, e.g. 2592000 for the default refresh lifetime of 30 days.
nlohmann::ordered_json scenarioToJson(const Scenario& scenario) {
    return {{"accountRestricted", scenario.accountRestricted},
            {"profileLimit", profileLimitName(scenario.profileLimit)},
            {"maxProfiles", scenario.maxProfiles},
            {"maxValid", scenario.maxValid},
            {"accessTokenLifetime", scenario.tokenLifetimes.access.count()},
            {"refreshTokenLifetime", scenario.tokenLifetimes.refresh.count()},
            {"idTokenLifetime", scenario.tokenLifetimes.id.count()},
            {"emptyLogoUri", scenario.emptyLogoUri},
            {"denySignIn", scenario.denySignIn},
            {"autoSubmitSignIn", scenario.autoSubmitSignIn},
            {"signInFrame", scenario.signInFrame},
            {"certificateGrantKeyBytes", scenario.certificateGrantKeyBytes},
            {"profileValidityDays", scenario.profileValidityDays},
            {"profileStartDays", scenario.profileStartDays},
            {"jsonWithoutCharset", scenario.jsonWithoutCharset}};
}

// `base` is a copy, so an exception halfway leaves the caller's scenario as it was, even when
// earlier members had already been applied. Settings that `changes` does not name keep their
// value; an empty object returns `base` unchanged.
Scenario applyScenarioChanges(Scenario base, const nlohmann::json& changes) {
    if (!changes.is_object()) {
        throw std::invalid_argument("scenario changes must be a JSON object");
    }
    for (const auto& [name, value] : changes.items()) {
        if (name == "accountRestricted") {
            base.accountRestricted = boolean(value, name);
        } else if (name == "profileLimit") {
            const auto text = member<std::string>(value, name);
            if (text == "off") {
                base.profileLimit = ProfileLimit::off;
            } else if (text == "profile_count_limited") {
                base.profileLimit = ProfileLimit::profileCountLimited;
            } else if (text == "profile_count_limt") {
                base.profileLimit = ProfileLimit::profileCountLimt;
            } else {
                throw std::invalid_argument(
                    "\"profileLimit\" is \"off\", \"profile_count_limited\" or \"profile_count_limt\"");
            }
        } else if (name == "maxProfiles") {
            base.maxProfiles = static_cast<int>(integer(value, name));
        } else if (name == "maxValid") {
            base.maxValid = static_cast<int>(integer(value, name));
        } else if (name == "accessTokenLifetime") {
            base.tokenLifetimes.access = std::chrono::seconds(integer(value, name));
        } else if (name == "refreshTokenLifetime") {
            base.tokenLifetimes.refresh = std::chrono::seconds(integer(value, name));
        } else if (name == "idTokenLifetime") {
            base.tokenLifetimes.id = std::chrono::seconds(integer(value, name));
        } else if (name == "emptyLogoUri") {
            base.emptyLogoUri = boolean(value, name);
        } else if (name == "denySignIn") {
            base.denySignIn = boolean(value, name);
        } else if (name == "autoSubmitSignIn") {
            base.autoSubmitSignIn = boolean(value, name);
        } else if (name == "signInFrame") {
            base.signInFrame = boolean(value, name);
        } else if (name == "certificateGrantKeyBytes") {
            const auto bytes = integer(value, name);
            // Tested before the cast to int, so a huge number cannot wrap into an accepted size.
            if (bytes != 16 && bytes != 24 && bytes != 32) {
                throw std::invalid_argument("\"certificateGrantKeyBytes\" is 16, 24 or 32");
            }
            base.certificateGrantKeyBytes = static_cast<int>(bytes);
        } else if (name == "profileValidityDays") {
            const auto days = integer(value, name);
            // Both ends count as valid, so 36500 passes and 36501 is refused.
            if (days < -36500 || days > 36500) {
                throw std::invalid_argument("\"profileValidityDays\" is between -36500 and 36500");
            }
            base.profileValidityDays = static_cast<int>(days);
        } else if (name == "profileStartDays") {
            const auto days = integer(value, name);
            if (days < 0 || days > 3650) {
                throw std::invalid_argument("\"profileStartDays\" is between 0 and 3650");
            }
            base.profileStartDays = static_cast<int>(days);
        } else if (name == "jsonWithoutCharset") {
            base.jsonWithoutCharset = boolean(value, name);
        } else {
            throw std::invalid_argument("unknown scenario setting \"" + name + "\"");
        }
    }
    return base;
}

bool ForcedAnswer::matches(const std::string& requestMethod, const std::string& requestPath) const {
    if (!method.empty() && method != requestMethod) {
        return false;
    }
    if (!path.empty() && path.back() == '*') {
        return requestPath.starts_with(std::string_view(path).substr(0, path.size() - 1));
    }
    return requestPath == path;
}

ForcedAnswer forcedAnswerFromJson(const nlohmann::json& json) {
    // The order of the tests matters: [] with a missing name on a const object is undefined, so
    // contains runs before it, and is_object before both. The type of "kind" is left to the loop.
    if (!json.is_object() || !json.contains("path") || !json["path"].is_string() || !json.contains("kind")) {
        throw std::invalid_argument("a forced answer needs \"path\" and \"kind\"");
    }
    // Starts from the defaults, so {"path":"/api/profile","kind":"status"} gives status 500 for
    // one request of any method.
    ForcedAnswer answer;
    for (const auto& [name, value] : json.items()) {
        if (name == "path") {
            answer.path = member<std::string>(value, name);
        } else if (name == "method") {
            answer.method = member<std::string>(value, name);
        } else if (name == "kind") {
            const auto kind = member<std::string>(value, name);
            if (kind == "status") {
                answer.kind = ForcedAnswer::Kind::status;
            } else if (kind == "empty") {
                answer.kind = ForcedAnswer::Kind::empty;
            } else if (kind == "garbage") {
                answer.kind = ForcedAnswer::Kind::garbage;
            } else if (kind == "drop") {
                answer.kind = ForcedAnswer::Kind::drop;
            } else if (kind == "close") {
                answer.kind = ForcedAnswer::Kind::close;
            } else if (kind == "delay") {
                answer.kind = ForcedAnswer::Kind::delay;
            } else {
                throw std::invalid_argument(
                    "\"kind\" is \"status\", \"empty\", \"garbage\", \"drop\", \"close\" or \"delay\"");
            }
        } else if (name == "status") {
            answer.status = static_cast<int>(integer(value, name));
            if (answer.status < 100 || answer.status > 599) {
                throw std::invalid_argument("\"status\" must be an HTTP status");
            }
        } else if (name == "body") {
            answer.body = member<std::string>(value, name);
        } else if (name == "errorSubId") {
            answer.errorSubId = member<std::string>(value, name);
        } else if (name == "delayMs") {
            answer.delay = std::chrono::milliseconds(integer(value, name));
        } else if (name == "times") {
            answer.times = static_cast<int>(integer(value, name));
            if (answer.times < 1) {
                throw std::invalid_argument("\"times\" must be at least 1");
            }
        } else {
            throw std::invalid_argument("unknown member \"" + name + "\" of a forced answer");
        }
    }
    return answer;
}

} // namespace devservice
