#pragma once

#include <QCoroTask>

class Api;

// The app reset: empties the keyring (tokens, device profile, proxy configuration), drops the session
// the client holds in memory and removes the eduroam connections. The theme, the language and the
// "useProxy" preference stay. Never throws; failures are logged at ERROR with their stack trace.
class ResetAction {
public:
    enum class Outcome {
        done,              // everything removed
        keyringFailed,     // the keyring kept the data; only the session in memory was ended
        wifiRemovalFailed, // the data is gone, the eduroam connection could not be removed
    };

    explicit ResetAction(Api& api);

    QCoro::Task<Outcome> run();

private:
    Api& m_api;
};
