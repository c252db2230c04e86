#pragma once

// Request and answer helpers shared by the service's endpoints.

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace devservice {

// The path as sent, percent-encoding kept, without the query.
std::string rawPath(const httplib::Request& request);
bool hasQuery(const httplib::Request& request);

// True when the content type is `mimeType` with at most a "charset=utf-8" parameter.
bool hasContentType(const httplib::Request& request, const std::string& mimeType);
bool hasBody(const httplib::Request& request);

// Parses a form-encoded text; false when a name occurs twice.
bool parseForm(const std::string& text, httplib::Params& fields);

void sendJson(httplib::Response& response, int status, const nlohmann::ordered_json& body);
// The error body of the API: "result", "code", "error", "error_description", "request_id" and, when
// given, "error_sub_id".
nlohmann::ordered_json apiErrorBody(int status, const std::string& error, const std::string& description,
                                    const std::string& errorSubId = {});
void sendApiError(httplib::Response& response, int status, const std::string& error,
                  const std::string& description, const std::string& errorSubId = {});
// The error body of the OAuth endpoints: "error" and "error_description".
void sendOAuthError(httplib::Response& response, int status, const std::string& error,
                    const std::string& description);
void sendHtml(httplib::Response& response, int status, const std::string& html);

} // namespace devservice
