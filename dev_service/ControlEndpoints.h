#pragma once

// The control listener: plain HTTP on the loopback for scripts and tests.
//
//   GET    /control/scenario       the scenario settings (JSON)
//   PUT    /control/scenario       change some settings: {"accountRestricted":true, ...}
//   POST   /control/reset          back to the starting scenario, no forced answers
//   POST   /control/force          force the next answer(s) on a path: {"path":..., "kind":..., ...}
//   DELETE /control/force          drop all forced answers
//   POST   /control/tokens         {"access_token","refresh_token","id_token"} of the demo user;
//                                  optional body {"accessTokenLifetime":s, ...}
//   POST   /control/legacy-cert    a legacy "cert" record; optional body {"name": profile name}
//   GET    /control/requests       the requests received so far; DELETE clears them
//   GET    /control/profiles       every profile issued, revoked ones included

#include <httplib.h>

namespace devservice {

class DevService;

class ControlEndpoints {
public:
    explicit ControlEndpoints(DevService& service);

    void handle(const httplib::Request& request, httplib::Response& response);

private:
    DevService& m_service;
};

} // namespace devservice
