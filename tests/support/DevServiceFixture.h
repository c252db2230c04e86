#pragma once

// The local provisioning service for one test: free ports, its own state in a temporary directory,
// and the CA that development builds trust (so the app's HTTP client accepts it). Link the test with
// velumi_dev_service.
//
//   test::DevServiceFixture dev;
//   api.init(dev->apiUri(), dev->authUri());
//   dev->forceNext({.path = "/api/profile", .kind = devservice::ForcedAnswer::Kind::status, .status = 500});

#include "dev_service/DevService.h"

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace test {

class DevServiceFixture {
public:
    explicit DevServiceFixture(const devservice::Scenario& scenario = {}) {
        if (!m_stateDir.isValid()) {
            throw std::runtime_error("cannot create a state directory for the local provisioning service");
        }
        m_options.stateDir = m_stateDir.path().toStdString();
        m_options.caDir = devservice::DevService::buildCaDir();
        m_options.scenario = scenario;
        m_service = std::make_unique<devservice::DevService>(m_options);
    }

    devservice::DevService& service() { return *m_service; }
    const devservice::DevService& service() const { return *m_service; }
    devservice::DevService* operator->() { return m_service.get(); }
    const devservice::DevService* operator->() const { return m_service.get(); }

    // Stops the service and starts it again on the same ports with the same state.
    void restart() {
        m_options.authPort = m_service->authPort();
        m_options.apiPort = m_service->apiPort();
        m_options.controlPort = m_service->controlPort();
        m_service.reset();
        m_service = std::make_unique<devservice::DevService>(m_options);
    }

private:
    QTemporaryDir m_stateDir;
    devservice::DevServiceOptions m_options;
    std::unique_ptr<devservice::DevService> m_service;
};

} // namespace test
