/*
 * Guards one scenario and a queue of forced answers with a single mutex; results leave as copies,
 * so a caller holds nothing that points into the guarded data.
 */
#include "dev_service/ScenarioState.h"

namespace devservice {

ScenarioState::ScenarioState(Scenario initial)
    : m_scenario(std::move(initial)) {}

Scenario ScenarioState::get() const {
    const std::lock_guard lock(m_mutex);
    return m_scenario;
}

void ScenarioState::set(const Scenario& scenario) {
    const std::lock_guard lock(m_mutex);
    m_scenario = scenario;
}

void ScenarioState::force(ForcedAnswer answer) {
    const std::lock_guard lock(m_mutex);
    m_forced.push_back(std::move(answer));
}

void ScenarioState::clearForced() {
    const std::lock_guard lock(m_mutex);
    m_forced.clear();
}

std::optional<ForcedAnswer> ScenarioState::takeForced(const std::string& method, const std::string& path) {
    const std::lock_guard lock(m_mutex);
    for (auto it = m_forced.begin(); it != m_forced.end(); ++it) {
        if (it->matches(method, path)) {
            // Copied before the count drops, as erasing would invalidate the iterator. With times
            // = 2, the first take leaves 1 and the second erases the entry.
            auto answer = *it;
            if (--it->times <= 0) {
                m_forced.erase(it);
            }
            return answer;
        }
    }
    return std::nullopt;
}

} // namespace devservice
