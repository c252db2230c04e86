#pragma once

// What the endpoints of one running service share.

#include "dev_service/CertificateAuthority.h"
#include "dev_service/ProfileStore.h"
#include "dev_service/RadiusFiles.h"
#include "dev_service/ScenarioState.h"
#include "dev_service/TokenIssuer.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace devservice {

// The scope that the client asks for; tokens carry the words of it that were granted.
inline constexpr const char* fullScope =
    "openid offline_access profile.create profile.delete profile.read profile.modify realm.read";

struct ServiceContext {
    ServiceContext(std::string clientId_, CertificateAuthority clientCa_, CertificateAuthority radiusCa_,
                   TokenIssuer tokens_, const std::filesystem::path& profilesFile, const Scenario& scenario_)
        : clientId(std::move(clientId_))
        , clientCa(std::move(clientCa_))
        , radiusCa(std::move(radiusCa_))
        , tokens(std::move(tokens_))
        , profiles(profilesFile)
        , scenario(scenario_) {}

    const std::string clientId;
    CertificateAuthority clientCa;
    CertificateAuthority radiusCa;
    TokenIssuer tokens;
    ProfileStore profiles;
    ScenarioState scenario;
    std::atomic<int> apiPort{0};
    // The RADIUS server's files and the profiles' "radiusCA"; set once the authorities above exist.
    std::unique_ptr<RadiusFiles> radius;

    // Writes the CRL of every revoked profile for the RADIUS server.
    void publishRevocations() const {
        std::vector<std::string> serials;
        for (const auto& profile : profiles.all()) {
            if (profile.revoked) {
                serials.push_back(profile.serial);
            }
        }
        radius->publishRevocations(serials);
    }
};

} // namespace devservice
