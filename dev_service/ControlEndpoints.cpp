/*
 * Lets scripts and tests read and steer a running DevService over HTTP. A request passes the host
 * check first, then its body, if it has one, is parsed, and only then do method and path together
 * pick the branch that calls DevService and answers in JSON. Bad values found while a branch runs
 * surface as exceptions, which handle() turns into status 400.
 */
#include "dev_service/ControlEndpoints.h"

#include "dev_service/DevService.h"
#include "dev_service/HttpHelpers.h"

namespace devservice {

namespace {

void sendControlError(httplib::Response& response, int status, const std::string& message) {
    sendJson(response, status, {{"error", message}});
}

nlohmann::ordered_json profileToControlJson(const ProfileRecord& profile) {
    auto json = profileToApiJson(profile);
    json["identity"] = profile.identity;
    json["revoked"] = profile.revoked;
    return json;
}

} // namespace

ControlEndpoints::ControlEndpoints(DevService& service)
    : m_service(service) {}

void ControlEndpoints::handle(const httplib::Request& request, httplib::Response& response) {
    // Only local tools may steer the service: no other host name (a web page that rebinds its own
    // name to 127.0.0.1) and no bodies that a web form could send.
    const auto port = std::to_string(m_service.controlPort());
    const auto host = request.get_header_value("Host");
    // The port is part of the comparison: with control port 8123, "localhost:8123" passes, while
    // "localhost" alone or a missing Host header, which reads as empty, gets 403.
    if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
        sendControlError(response, 403, "the control interface answers only to 127.0.0.1 and localhost");
        return;
    }
    nlohmann::json body = nlohmann::json::object();
    if (!request.body.empty()) {
        if (!hasContentType(request, "application/json")) {
            sendControlError(response, 415, "send JSON with the content type application/json");
            return;
        }
        // With exceptions turned off, malformed text gives a discarded value instead of a throw.
        // That is not an object, so the one check below refuses both broken JSON and valid JSON
        // such as [1,2].
        body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object()) {
            sendControlError(response, 400, "the body must be a JSON object");
            return;
        }
    }

    const auto path = rawPath(request);
    const auto& method = request.method;
    try {
        if (path == "/control/scenario" && method == "GET") {
            sendJson(response, 200, scenarioToJson(m_service.scenario()));
        } else if (path == "/control/scenario" && (method == "PUT" || method == "POST")) {
            // The changes go into a copy of the current scenario, which is stored only when all of
            // them were accepted; an exception leaves the old scenario in force.
            m_service.setScenario(applyScenarioChanges(m_service.scenario(), body));
            sendJson(response, 200, scenarioToJson(m_service.scenario()));
        } else if (path == "/control/reset" && method == "POST") {
            m_service.resetScenario();
            sendJson(response, 200, scenarioToJson(m_service.scenario()));
        } else if (path == "/control/force" && method == "POST") {
            m_service.forceNext(forcedAnswerFromJson(body));
            sendJson(response, 200, {{"result", "ok"}});
        } else if (path == "/control/force" && method == "DELETE") {
            m_service.clearForcedAnswers();
            sendJson(response, 200, {{"result", "ok"}});
        } else if (path == "/control/tokens" && method == "POST") {
            // Borrows the scenario parser to read the lifetimes. The changed copy is dropped once
            // tokenLifetimes is taken, so the service's own scenario stays as it was.
            const auto lifetimes = applyScenarioChanges(m_service.scenario(), body).tokenLifetimes;
            const auto tokens = m_service.mintTokens(lifetimes);
            sendJson(response, 200,
                     {{"access_token", tokens.accessToken},
                      {"refresh_token", tokens.refreshToken},
                      {"id_token", tokens.idToken}});
        } else if (path == "/control/legacy-cert" && method == "POST") {
            // A name that is not a text, such as 5, makes value() throw a JSON type error, which
            // ends as status 400.
            const auto name = body.value("name", std::string("Legacy device"));
            response.set_content(m_service.makeLegacyCertRecord(name), "application/json");
        } else if (path == "/control/requests" && method == "GET") {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const auto& entry : m_service.requests()) {
                list.push_back(recordedRequestToJson(entry));
            }
            sendJson(response, 200, list);
        } else if (path == "/control/requests" && method == "DELETE") {
            m_service.clearRequests();
            sendJson(response, 200, {{"result", "ok"}});
        } else if (path == "/control/profiles" && method == "GET") {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const auto& profile : m_service.profiles()) {
                list.push_back(profileToControlJson(profile));
            }
            sendJson(response, 200, list);
        } else {
            // A known path with an unsupported method ends here too: PUT on /control/reset gives
            // 404, not 405.
            sendControlError(response, 404, "unknown control request " + method + " " + path);
        }
    } catch (const std::invalid_argument& error) {
        sendControlError(response, 400, error.what());
    } catch (const nlohmann::json::exception& error) {
        sendControlError(response, 400, error.what());
    }
}

} // namespace devservice
