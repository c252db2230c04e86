/*
 * Keeps received requests in memory, behind one mutex, for tests to read back. Once the log is
 * full the oldest entry makes room for the next, and entries returns a copy that stays valid while
 * listeners go on adding.
 */
#include "dev_service/RequestLog.h"

#include <strings.h>

namespace devservice {

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json recordedRequestToJson(const RecordedRequest& request) {
    // Each header becomes a pair such as ["Accept", "text/html"]. An object would lose repeated
    // names.
    nlohmann::ordered_json headers = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) {
        headers.push_back({name, value});
    }
    return {{"listener", request.listener}, {"method", request.method}, {"target", request.target},
            {"path", request.path},         {"headers", headers},       {"body", request.body}};
}

void RequestLog::add(RecordedRequest request) {
    const std::lock_guard lock(m_mutex);
    // Removing before adding keeps the size at 10000 or less.
    if (m_entries.size() >= capacity) {
        m_entries.erase(m_entries.begin());
    }
    m_entries.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::entries() const {
    const std::lock_guard lock(m_mutex);
    return m_entries;
}

void RequestLog::clear() {
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace devservice
