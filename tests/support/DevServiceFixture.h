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
        if (!stateDir_.isValid()) {
            throw std::runtime_error("cannot create a state directory for the local provisioning service");
        }
        options_.stateDir = stateDir_.path().toStdString();
        options_.caDir = devservice::DevService::buildCaDir();
        options_.scenario = scenario;
        service_ = std::make_unique<devservice::DevService>(options_);
    }

    devservice::DevService& service() { return *service_; }
    const devservice::DevService& service() const { return *service_; }
    devservice::DevService* operator->() { return service_.get(); }
    const devservice::DevService* operator->() const { return service_.get(); }

    // Stops the service and starts it again on the same ports with the same state.
    void restart() {
        options_.authPort = service_->authPort();
        options_.apiPort = service_->apiPort();
        options_.controlPort = service_->controlPort();
        service_.reset();
        service_ = std::make_unique<devservice::DevService>(options_);
    }

private:
    QTemporaryDir stateDir_;
    devservice::DevServiceOptions options_;
    std::unique_ptr<devservice::DevService> service_;
};

} // namespace test
