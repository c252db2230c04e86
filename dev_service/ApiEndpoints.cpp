/*
 * Routes each request by path and method, checks the caller's access token, and answers with JSON
 * built from the profiles and scenario in the shared service context. The two logos are served
 * first and need no token; the other known paths pass through authorise() with the scope word of
 * the operation. A failing check writes its own error response and the caller just returns, so no
 * further answer may be added after it. Handlers that work on an existing profile look it up by
 * serial and compare its owner with the user from the token.
 */
#include "dev_service/ApiEndpoints.h"

#include "dev_service/DemoAccount.h"
#include "dev_service/Encoding.h"
#include "dev_service/HttpHelpers.h"
#include "dev_service/Pki.h"
#include "dev_service/ProfileIssuer.h"

#include <QFile>
#include <sstream>

namespace devservice {

namespace {

constexpr const char* profilePrefix = "/api/profile/";

// The leading ":/" makes this a path in Qt's resource system, so the file comes from the program
// itself and not from the disk. A name that is not built in throws instead of giving an empty
// body.
std::string resource(const char* name) {
    QFile file(QString(":/dev_service/assets/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(std::string("missing built-in file ") + name);
    }
    return file.readAll().toStdString();
}

// Compares whole words split at white space, not substrings: "openid profile.read" includes
// "profile.read", while "profile.readall" does not. An empty scope includes nothing.
bool scopeIncludes(const std::string& scope, const std::string& word) {
    std::istringstream in(scope);
    for (std::string w; in >> w;) {
        if (w == word) {
            return true;
        }
    }
    return false;
}

// A JSON object body sent as application/json; absent after answering 400.
std::optional<nlohmann::json> jsonBody(const httplib::Request& request, httplib::Response& response) {
    if (!hasContentType(request, "application/json")) {
        sendApiError(response, 400, "invalid_request", "the content type must be application/json");
        return std::nullopt;
    }
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // either. The one test below therefore catches both broken JSON and valid JSON of another
    // kind, such as an array.
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        sendApiError(response, 400, "invalid_request", "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

// Keys of a parsed object are unique, so an equal count plus the presence of each name rules out
// extra members. The names passed in must be distinct for this to hold. For {"name"}, the object
// {"name":"a","x":1} fails on its size of 2.
bool hasExactly(const nlohmann::json& object, std::initializer_list<const char*> names) {
    if (object.size() != names.size()) {
        return false;
    }
    for (const char* name : names) {
        if (!object.contains(name)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Keeps only a reference, so the context must outlive this object.
ApiEndpoints::ApiEndpoints(ServiceContext& context)
    : m_context(context) {}

void ApiEndpoints::handle(const httplib::Request& request, httplib::Response& response) {
    const auto path = rawPath(request);
    const auto& method = request.method;
    // HEAD counts as reading for the logos only; the JSON resources below accept GET alone and
    // answer HEAD with 405.
    const bool read = method == "GET" || method == "HEAD";
    const auto wrongMethod = [&] {
        sendApiError(response, 405, "method_not_allowed", "method not allowed here");
    };

    if (path == "/api/static/fallback-logo.svg" || path == "/api/static/realm-logo.png") {
        if (!read) {
            wrongMethod();
            return;
        }
        const bool svg = path.ends_with(".svg");
        response.status = 200;
        response.set_content(resource(svg ? "fallback-logo.svg" : "realm-logo.png"),
                             svg ? "image/svg+xml" : "image/png");
        return;
    }
    // Runs before the path is matched, so a GET with a body gets 400 even for an unknown path. The
    // logos have already been answered and are not subject to it.
    if ((method == "GET" || method == "DELETE") && hasBody(request)) {
        sendApiError(response, 400, "invalid_request", method + " takes no body");
        return;
    }

    // In each branch the method is tested before the token: a wrong method gets 405 even without a
    // token.
    if (path == "/api/profile") {
        if (method != "GET") {
            wrongMethod();
        } else if (const auto user = authorise(request, response, "profile.read")) {
            listProfiles(*user, response);
        }
    } else if (path.starts_with(profilePrefix) && path.size() > std::string_view(profilePrefix).size() &&
               path.find('/', std::string_view(profilePrefix).size()) == std::string::npos) {
        // Decoded only after the test for a further slash, so a "%2F" in the path becomes part of
        // the segment instead of splitting it. The false argument leaves a plus sign alone: "a+b"
        // stays as it is, and "a%20b" becomes "a b". For POST the segment is the name of the new
        // profile, for the other methods the serial of an existing one.
        const auto segment =
            httplib::detail::decode_url(path.substr(std::string_view(profilePrefix).size()), false);
        if (method == "POST") {
            if (const auto user = authorise(request, response, "profile.create")) {
                requestProfile(*user, segment, request, response);
            }
        } else if (method == "GET") {
            if (const auto user = authorise(request, response, "profile.read")) {
                readProfile(*user, segment, response);
            }
        } else if (method == "PUT") {
            if (const auto user = authorise(request, response, "profile.modify")) {
                renameProfile(*user, segment, request, response);
            }
        } else if (method == "DELETE") {
            if (const auto user = authorise(request, response, "profile.delete")) {
                revokeProfile(*user, segment, response);
            }
        } else {
            wrongMethod();
        }
    } else if (path == "/api/realm") {
        if (method != "GET") {
            wrongMethod();
        } else if (authorise(request, response, "realm.read")) {
            realm(response);
        }
    } else if (path == "/api/user/status") {
        if (method != "GET") {
            wrongMethod();
        } else if (authorise(request, response, "openid")) {
            accountStatus(response);
        }
    } else {
        sendApiError(response, 404, "not_found", "no such resource");
    }
}

std::optional<std::string> ApiEndpoints::authorise(const httplib::Request& request,
                                                   httplib::Response& response,
                                                   const std::string& scopeWord) {
    constexpr std::string_view scheme = "Bearer ";
    // Exactly one header is required, so a request with two of them is refused rather than judged
    // by whichever comes first.
    if (request.get_header_value_count("Authorization") != 1) {
        sendApiError(response, 401, "unauthorized", "an access token is required");
        return std::nullopt;
    }
    const auto value = request.get_header_value("Authorization");
    // The match is case-sensitive and includes the space, so what follows the prefix is handed to
    // verify() unchanged.
    if (!value.starts_with(scheme)) {
        sendApiError(response, 401, "unauthorized",
                     "the authorization header must be \"Bearer\" and a token");
        return std::nullopt;
    }
    nlohmann::json claims;
    try {
        claims = m_context.tokens.verify(std::string_view(value).substr(scheme.size()), TokenKind::access);
    } catch (const InvalidToken& error) {
        sendApiError(response, 401, "invalid_token", error.what());
        return std::nullopt;
    }
    // A token without a scope claim is treated as having an empty scope and ends here with 403.
    // The 401 answers above mean that the token itself was absent or not accepted.
    if (!scopeIncludes(claims.value("scope", ""), scopeWord)) {
        sendApiError(response, 403, "insufficient_scope", "the access token lacks the scope " + scopeWord);
        return std::nullopt;
    }
    // This subject is the user id that the handlers compare with the userId of a profile record.
    return claims["sub"].get<std::string>();
}

void ApiEndpoints::listProfiles(const std::string& user, httplib::Response& response) {
    // Made an array explicitly, so that a user without profiles gets [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& profile : m_context.profiles.activeProfiles(user)) {
        list.push_back(profileToApiJson(profile));
    }
    sendJson(response, 200, {{"data", list}});
}

// Checks run from the form of the request (400) to the state of the account (403), and nothing is
// issued until all have passed. A malformed request therefore gets 400 even when the account is
// restricted.
void ApiEndpoints::requestProfile(const std::string& user, const std::string& name,
                                  const httplib::Request& request, httplib::Response& response) {
    const auto body = jsonBody(request, response);
    if (!body) {
        return;
    }
    // The types are tested here so that the get calls further down cannot throw. The test for the
    // exact names comes first, because indexing a const object with a missing key is not allowed.
    if (!hasExactly(*body, {"format", "deviceType", "allowAuth", "sendRadiusCA"}) ||
        !(*body)["format"].is_string() || !(*body)["deviceType"].is_string() ||
        !(*body)["allowAuth"].is_boolean() || !(*body)["sendRadiusCA"].is_boolean()) {
        sendApiError(
            response, 400, "invalid_request",
            "the body holds exactly \"format\", \"deviceType\" (texts), \"allowAuth\" and \"sendRadiusCA\" "
            "(booleans)");
        return;
    }
    const auto deviceType = (*body)["deviceType"].get<std::string>();
    if ((*body)["format"] != "pkcs12") {
        sendApiError(response, 400, "invalid_request", "the only format offered is \"pkcs12\"");
        return;
    }
    if (deviceType.empty()) {
        sendApiError(response, 400, "invalid_request", "deviceType is empty");
        return;
    }
    if (name.empty() || !isValidUtf8(name)) {
        sendApiError(response, 400, "invalid_request", "the profile name must be non-empty UTF-8");
        return;
    }
    // One copy serves all the checks below, so a scenario changed meanwhile cannot mix old and new
    // settings within a request.
    const auto scenario = m_context.scenario.get();
    if (scenario.accountRestricted) {
        sendApiError(response, 403, "forbidden", "the account is restricted", "account_status_bad");
        return;
    }
    // A limit set in the scenario refuses at once, whatever the count. Otherwise active profiles
    // are counted: with maxProfiles 3, a user with 2 may have another and a user with 3 may not.
    // The code "profile_count_limt" is sent only for the scenario value of that name; a limit
    // reached by counting gives "profile_count_limited".
    if (scenario.profileLimit != ProfileLimit::off ||
        static_cast<int>(m_context.profiles.activeProfiles(user).size()) >= scenario.maxProfiles) {
        sendApiError(response, 403, "forbidden", "the maximum number of profiles is reached",
                     scenario.profileLimit == ProfileLimit::profileCountLimt ? "profile_count_limt"
                                                                             : "profile_count_limited");
        return;
    }

    const auto issued = issueProfile(m_context, user, name, deviceType, (*body)["allowAuth"].get<bool>());
    nlohmann::ordered_json data;
    data["data"] = base64Encode(makePkcs12(issued.key.get(), issued.certificate.get(), "", name));
    // The member is left out altogether when it was not asked for, not sent as null or empty.
    if ((*body)["sendRadiusCA"].get<bool>()) {
        data["radiusCA"] = base64Encode(m_context.radius->caBundle());
    }
    data["identity"] = issued.record.identity;
    data["radiusCN"] = demo::radiusServerName;
    const auto listed = profileToApiJson(issued.record);
    // Puts the fields of a listed profile beside the ones above, at the same level. A key present
    // in both would take the value from the listing.
    for (auto it = listed.begin(); it != listed.end(); ++it) {
        data[it.key()] = it.value();
    }
    sendJson(response, 200, {{"data", data}});
}

void ApiEndpoints::readProfile(const std::string& user, const std::string& serial,
                               httplib::Response& response) {
    // Unknown, revoked and foreign serials get the same 404, so the answer does not reveal that
    // another user's profile exists.
    const auto profile = m_context.profiles.find(serial);
    if (!profile || profile->revoked || profile->userId != user) {
        sendApiError(response, 404, "not_found", "no such profile");
        return;
    }
    sendJson(response, 200, {{"data", profileToApiJson(*profile)}});
}

void ApiEndpoints::renameProfile(const std::string& user, const std::string& serial,
                                 const httplib::Request& request, httplib::Response& response) {
    const auto body = jsonBody(request, response);
    if (!body) {
        return;
    }
    // The order matters: the text is fetched only once the member is known to exist and to be a
    // string.
    if (!hasExactly(*body, {"name"}) || !(*body)["name"].is_string() ||
        (*body)["name"].get<std::string>().empty()) {
        sendApiError(response, 400, "invalid_request", "the body holds exactly \"name\", a non-empty text");
        return;
    }
    const auto name = (*body)["name"].get<std::string>();
    const auto profile = m_context.profiles.find(serial);
    if (!profile || profile->revoked || profile->userId != user) {
        sendApiError(response, 404, "not_found", "no such profile");
        return;
    }
    // The record is looked up again by readProfile(), so the answer shows the stored new name and
    // not the record found above.
    m_context.profiles.update(serial, [&](ProfileRecord& p) { p.name = name; });
    readProfile(user, serial, response);
}

void ApiEndpoints::revokeProfile(const std::string& user, const std::string& serial,
                                 httplib::Response& response) {
    const auto profile = m_context.profiles.find(serial);
    if (!profile || profile->revoked || profile->userId != user) {
        sendApiError(response, 404, "not_found", "no such profile");
        return;
    }
    // The record stays in the store and is only marked, so a second DELETE of the same serial ends
    // in the 404 above.
    m_context.profiles.update(serial, [](ProfileRecord& p) { p.revoked = true; });
    // Must follow the update, as the new mark has to be in the store before the revocations are
    // published.
    m_context.publishRevocations();
    sendJson(response, 200, {{"data", profileToApiJson(*profile)}});
}

void ApiEndpoints::realm(httplib::Response& response) {
    const auto scenario = m_context.scenario.get();
    const auto logo =
        scenario.emptyLogoUri
            ? std::string()
            : "https://localhost:" + std::to_string(m_context.apiPort.load()) + "/api/static/realm-logo.png";
    nlohmann::ordered_json data = {{"realmName", demo::realmName},
                                   {"displayName", demo::realmDisplayName},
                                   {"logoURI", logo},
                                   {"maxProfiles", scenario.maxProfiles},
                                   {"maxValid", scenario.maxValid}};
    sendJson(response, 200, {{"data", data}});
}

// The data member is a bare boolean, and true means restricted. A restricted account can still ask
// for this and read its profiles; only requestProfile() refuses it.
void ApiEndpoints::accountStatus(httplib::Response& response) {
    sendJson(response, 200, {{"data", m_context.scenario.get().accountRestricted}});
}

} // namespace devservice
