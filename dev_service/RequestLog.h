#pragma once

// The requests that the sign-in and API listeners received, as they came over the wire, so that
// client tests can check from the service's side what a client sent.

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace devservice {

struct RecordedRequest {
    std::string listener; // "auth" or "api"
    std::string method;
    std::string target; // path and query exactly as sent, percent-encoding included
    std::string path;   // `target` without the query, still percent-encoded
    // Names as sent, ordered by name; cpp-httplib percent-decodes the values.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of a header, the name compared without regard to case.
    std::optional<std::string> header(const std::string& name) const;
};

nlohmann::ordered_json recordedRequestToJson(const RecordedRequest& request);

// Keeps the latest `capacity` requests.
class RequestLog {
public:
    static constexpr std::size_t capacity = 10000;

    void add(RecordedRequest request);
    std::vector<RecordedRequest> entries() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_entries;
};

} // namespace devservice
