/*
 * Reads the parts of a cpp-httplib request that endpoints check by hand and builds their JSON and
 * HTML answers. The request side works on the raw target, headers and body, so that repeated names
 * and odd parameters can be refused instead of being smoothed over. On the answer side both error
 * helpers go through sendJson(), which like sendHtml() sets the status, forbids caching and fills
 * in the body.
 */
#include "dev_service/HttpHelpers.h"

#include "dev_service/Encoding.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>

namespace devservice {

namespace {

// Clients decode a body without a charset as ISO-8859-1, which would garble names outside ASCII.
constexpr const char* jsonContentType = "application/json; charset=utf-8";

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values
    // that a plain char can hold.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string rawPath(const httplib::Request& request) {
    return request.target.substr(0, request.target.find('?'));
}

bool hasQuery(const httplib::Request& request) {
    return request.target.find('?') != std::string::npos;
}

bool hasContentType(const httplib::Request& request, const std::string& mimeType) {
    if (request.get_header_value_count("Content-Type") != 1) {
        return false;
    }
    const auto value = request.get_header_value("Content-Type");
    bool first = true;
    bool matches = false;
    // The first part is the type. A later part can only turn the result to false, so an unknown
    // parameter is not made good by a charset after it: "Application/JSON; charset=UTF-8" matches
    // "application/json", "application/json; q=1" does not.
    httplib::detail::split(value.data(), value.data() + value.size(), ';', [&](const char* b, const char* e) {
        const auto part = lower(httplib::detail::trim_copy(std::string(b, e)));
        if (first) {
            matches = part == lower(mimeType);
            first = false;
        } else if (part != "charset=utf-8" && part != "charset=\"utf-8\"") {
            matches = false;
        }
    });
    return matches;
}

bool hasBody(const httplib::Request& request) {
    // A chunked body has no Content-Length, so the Transfer-Encoding header counts even when the
    // decoded body is empty.
    return !request.body.empty() || request.get_header_value<uint64_t>("Content-Length") > 0 ||
           request.has_header("Transfer-Encoding");
}

bool parseForm(const std::string& text, httplib::Params& fields) {
    fields.clear();
    bool unique = true;
    // Not detail::parse_query_text: it drops a repeated name=value pair silently.
    httplib::detail::split(text.data(), text.data() + text.size(), '&', [&](const char* b, const char* e) {
        const std::string pair(b, e);
        // Split at the first '=': "a=b=c" gives the value "b=c", and "a" alone an empty one. Names
        // are compared decoded, so "a=1&%61=2" counts as a repeat.
        const auto equals = pair.find('=');
        const auto name = httplib::detail::decode_url(pair.substr(0, equals), true);
        const auto value = equals == std::string::npos
                               ? std::string()
                               : httplib::detail::decode_url(pair.substr(equals + 1), true);
        unique = unique && !fields.contains(name);
        fields.emplace(name, value);
    });
    return unique;
}

void sendJson(httplib::Response& response, int status, const nlohmann::ordered_json& body) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    // With the replace handler invalid UTF-8 in a string becomes U+FFFD; the default handler would
    // throw.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         jsonContentType);
}

nlohmann::ordered_json apiErrorBody(int status, const std::string& error, const std::string& description,
                                    const std::string& errorSubId) {
    // ordered_json keeps the keys in the order written here. Eight random bytes give a request_id
    // of 16 hex digits.
    nlohmann::ordered_json body = {
        {"result", "error"},
        {"code", status},
        {"error", error},
        {"error_description", description},
        {"request_id", QByteArray::fromStdString(randomBytes(8)).toHex().toStdString()}};
    if (!errorSubId.empty()) {
        body["error_sub_id"] = errorSubId;
    }
    return body;
}

void sendApiError(httplib::Response& response, int status, const std::string& error,
                  const std::string& description, const std::string& errorSubId) {
    sendJson(response, status, apiErrorBody(status, error, description, errorSubId));
}

void sendOAuthError(httplib::Response& response, int status, const std::string& error,
                    const std::string& description) {
    sendJson(response, status, {{"error", error}, {"error_description", description}});
}

void sendHtml(httplib::Response& response, int status, const std::string& html) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(html, "text/html; charset=utf-8");
}

} // namespace devservice
