#pragma once

// Issues a new profile: an RSA key and a client certificate of the service's client CA, recorded in
// the profile store.

#include "dev_service/ProfileStore.h"
#include "dev_service/ServiceContext.h"
#include "platform/handles/OpenSslPtr.h"

#include <string>

namespace devservice {

struct IssuedProfile {
    ProfileRecord record;
    EvpPkeyPtr key;
    X509Ptr certificate;
};

IssuedProfile issueProfile(ServiceContext& context, const std::string& userId, const std::string& name,
                           const std::string& deviceType, bool authable);

} // namespace devservice
