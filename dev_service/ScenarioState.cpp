#include "dev_service/ScenarioState.h"

namespace devservice {

ScenarioState::ScenarioState(Scenario initial)
    : scenario_(std::move(initial)) {}

Scenario ScenarioState::get() const {
    const std::lock_guard lock(mutex_);
    return scenario_;
}

void ScenarioState::set(const Scenario& scenario) {
    const std::lock_guard lock(mutex_);
    scenario_ = scenario;
}

void ScenarioState::force(ForcedAnswer answer) {
    const std::lock_guard lock(mutex_);
    forced_.push_back(std::move(answer));
}

void ScenarioState::clearForced() {
    const std::lock_guard lock(mutex_);
    forced_.clear();
}

std::optional<ForcedAnswer> ScenarioState::takeForced(const std::string& method, const std::string& path) {
    const std::lock_guard lock(mutex_);
    for (auto it = forced_.begin(); it != forced_.end(); ++it) {
        if (it->matches(method, path)) {
            auto answer = *it;
            if (--it->times <= 0) {
                forced_.erase(it);
            }
            return answer;
        }
    }
    return std::nullopt;
}

} // namespace devservice
