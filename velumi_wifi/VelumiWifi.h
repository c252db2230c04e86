#pragma once

#include "velumi_api_package/PFXProfile.h"

#include <QCoroTask>

// The application's side of the Wi-Fi installer channel ("org.velumi/velumi_wifi"). No state: each
// operation is one method call to the installer registered on the channel.
class VelumiWifi {
public:
    // Converts the profile to PEM and asks the installer to create the eduroam connection with client
    // certificate, private key, identity, server name and the profile's RADIUS CA. Completes with the
    // installer's answer (true: created). A failed conversion, a failed call or an answer that is not
    // a boolean is an error.
    static QCoro::Task<bool> install(PFXProfile profile);

    // Asks the installer to remove the eduroam connections; its answer is ignored. A failed call is an
    // error.
    static QCoro::Task<> removeWifi();
};
