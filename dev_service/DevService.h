#pragma once

// The local provisioning service: a sign-in server and an API server over HTTPS on 127.0.0.1 and a
// plain-HTTP control listener, all on their own threads. Construct it to start it (free ports with
// port 0), destroy it or call stop() to end it. Everything the control listener offers over HTTP is
// here in C++ too, for tests that run the service in their own process.

#include "dev_service/ProfileStore.h"
#include "dev_service/RadiusFiles.h"
#include "dev_service/RequestLog.h"
#include "dev_service/Scenario.h"
#include "dev_service/TokenIssuer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace devservice {

struct DevServiceOptions {
    std::filesystem::path stateDir;                // profiles, the client and RADIUS CAs, keys
    std::filesystem::path caDir;                   // the CA of the TLS certificate; empty: `stateDir`
    int authPort = 0;                              // 0: a free port
    int apiPort = 0;                               // 0: a free port
    int controlPort = 0;                           // 0: a free port
    bool controlListener = true;                   // false: no control listener at all
    std::string clientId;                          // empty: the build's client id
    Scenario scenario;                             // the scenario to start with
    bool logRequests = false;                      // one line per request on standard error
    RadiusChain radiusChain = RadiusChain::direct; // how the RADIUS server certificate is issued
    RadiusServerRoot radiusServerRoot = RadiusServerRoot::oldRoot; // its root, in a rollover
};

class DevService {
public:
    explicit DevService(DevServiceOptions options);
    ~DevService();
    DevService(const DevService&) = delete;
    DevService& operator=(const DevService&) = delete;

    void stop();

    int authPort() const;
    int apiPort() const;
    int controlPort() const; // 0 without a control listener
    std::filesystem::path caFile() const;
    std::string authUri() const; // "https://localhost:<authPort>"
    std::string apiUri() const;  // "https://localhost:<apiPort>"
    // The JSON that the executable prints after "READY ".
    std::string readyJson() const;

    Scenario scenario() const;
    void setScenario(const Scenario& scenario);
    // The scenario the service started with, no forced answers.
    void resetScenario();
    void forceNext(const ForcedAnswer& answer);
    void clearForcedAnswers();

    // Tokens of the demo user with the full scope, with the scenario's or the given lifetimes.
    TokenTriple mintTokens() const;
    TokenTriple mintTokens(const TokenLifetimes& lifetimes) const;
    // Issues a profile for the demo user and gives the record that an earlier version of the client
    // stored under "cert": {"client_cert": Base64 of a legacy PKCS#12 with the legacy bundle password,
    // "identity": serial@realm, "ca": Base64 DER of the RADIUS CA}.
    std::string makeLegacyCertRecord(const std::string& profileName = "Legacy device");

    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    std::vector<ProfileRecord> profiles() const;
    std::string radiusCaPem() const;
    // The second root of the RADIUS bundle (PEM; the other or the new root), empty until a chain that
    // needs it has created it.
    std::string radiusSecondRootPem() const;
    // What a RADIUS server needs: server.pem, server-key.pem, client-ca.pem (with the CRL).
    std::filesystem::path radiusDir() const;

    // Creates the CA in `caDir` unless it is there; gives the path of its certificate.
    static std::filesystem::path initCa(const std::filesystem::path& caDir);
    // The CA directory whose certificate development builds trust (empty in other builds).
    static std::filesystem::path buildCaDir();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace devservice
