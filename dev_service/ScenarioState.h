#pragma once

// The scenario in force and the queue of forced answers, shared by the server threads.

#include "dev_service/Scenario.h"

#include <deque>
#include <mutex>
#include <optional>

namespace devservice {

class ScenarioState {
public:
    explicit ScenarioState(Scenario initial = {});

    Scenario get() const;
    void set(const Scenario& scenario);

    void force(ForcedAnswer answer);
    void clearForced();
    // The first forced answer that matches the request, counted as used.
    std::optional<ForcedAnswer> takeForced(const std::string& method, const std::string& path);

private:
    mutable std::mutex m_mutex;
    Scenario m_scenario;
    std::deque<ForcedAnswer> m_forced;
};

} // namespace devservice
