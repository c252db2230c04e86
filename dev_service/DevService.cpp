/*
 * Runs a local provisioning service inside the calling process: an auth and an API listener over
 * HTTPS that share one server certificate, and an optional plain HTTP control listener. The
 * constructor loads or creates the keys and certificates on disk, builds the shared context, binds
 * the ports, makes the endpoints and only then starts the listeners. Each HTTPS request passes
 * through Impl::serve, which records it, looks for a forced answer and otherwise hands it to the
 * endpoint of its listener. The public methods read or change the same context and request log, so
 * a changed scenario acts on a running service.
 */
#include "dev_service/DevService.h"

#include "BuildConfig.h"
#include "dev_service/ApiEndpoints.h"
#include "dev_service/CertificateAuthority.h"
#include "dev_service/ControlEndpoints.h"
#include "dev_service/DemoAccount.h"
#include "dev_service/Encoding.h"
#include "dev_service/HttpHelpers.h"
#include "dev_service/Listener.h"
#include "dev_service/OAuthEndpoints.h"
#include "dev_service/Pki.h"
#include "dev_service/ProfileIssuer.h"
#include "dev_service/ServiceContext.h"
#include "dev_service/StateFiles.h"

#include <iostream>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>

namespace devservice {

namespace fs = std::filesystem;

namespace {

// Also the base of the file names: the authority is kept in ca.pem and ca-key.pem.
constexpr const char* caName = "ca";
constexpr auto serverCertificateLifetime = std::chrono::hours(24 * 365);
// A stored certificate with 6 days left is replaced at the next start, one with 8 days left is
// reused. The check runs only while the service is constructed.
constexpr auto serverCertificateRenewal = std::chrono::hours(24 * 7);

// Shared by the constructor and initCa, so both find or make the same authority. When an older one
// without name constraints is replaced here, the stored server certificate no longer passes
// hasIssued and is issued anew as well.
CertificateAuthority loadTlsAuthority(const fs::path& caDir) {
    // Browsers and the app trust this CA in development: it may vouch for this computer only.
    return CertificateAuthority::loadOrCreate(caDir, caName, "velumi-dev-service CA",
                                              CertificateAuthority::KeyType::rsa, loopbackNameConstraints);
}

struct ServerIdentity {
    X509Ptr certificate;
    EvpPkeyPtr key;
};

// The TLS certificate for "localhost" and 127.0.0.1, reused while the CA it came from is in force.
ServerIdentity loadOrIssueServerCertificate(const fs::path& stateDir, const CertificateAuthority& authority) {
    const auto certificateFile = stateDir / "server.pem";
    const auto keyFile = stateDir / "server-key.pem";
    // Held from the first read to the last write, so that another holder of the lock cannot pair
    // its key with this certificate.
    DirectoryLock lock(stateDir);
    const auto certificatePem = readStateFile(certificateFile);
    const auto keyPem = readStateFile(keyFile);
    if (certificatePem && keyPem) {
        auto certificate = certificateFromPem(*certificatePem);
        auto key = privateKeyFromPem(*keyPem);
        // All three must hold: signed by the present CA and valid now, matching the stored key,
        // and more than the renewal period left. The key has to be compared because the two files
        // are written one after the other and may come from different runs.
        if (authority.hasIssued(certificate.get()) &&
            X509_check_private_key(certificate.get(), key.get()) == 1 &&
            notAfterOf(certificate.get()) > std::chrono::system_clock::now() + serverCertificateRenewal) {
            return {std::move(certificate), std::move(key)};
        }
    }
    // A renewal makes a new key too; the stored one is not carried over.
    auto key = generateEcKey();
    const auto now = std::chrono::system_clock::now();
    // The start lies an hour back so that a client whose clock is slightly behind still accepts
    // the certificate. The empty serial is filled in by issue().
    auto certificate = authority.issue(CertificateRequest{.commonName = "localhost",
                                                          .kind = CertificateRequest::Kind::tlsServer,
                                                          .dnsNames = {"localhost"},
                                                          .ipAddresses = {"127.0.0.1"},
                                                          .notBefore = now - std::chrono::hours(1),
                                                          .notAfter = now + serverCertificateLifetime,
                                                          .serialHex = {}},
                                       key.get());
    // If the program ends between these two writes, the new key lies beside the old certificate;
    // the key check then fails at the next start and both are made again.
    writeStateFile(keyFile, privateKeyToPem(key.get()), true);
    writeStateFile(certificateFile, certificateToPem(certificate.get()));
    return {std::move(certificate), std::move(key)};
}

// Returns 32 raw bytes, kept on disk so that a restart goes on with the same signing key. A file
// of another size, say 31 bytes, counts as absent and is overwritten.
std::string loadOrCreateSigningKey(const fs::path& stateDir) {
    const auto file = stateDir / "token-signing-key";
    DirectoryLock lock(stateDir);
    if (auto key = readStateFile(file); key && key->size() == 32) {
        return *key;
    }
    auto key = randomBytes(32);
    writeStateFile(file, key, true);
    return key;
}

RecordedRequest recordRequest(const std::string& listener, const httplib::Request& request) {
    RecordedRequest entry{listener, request.method, request.target, rawPath(request), {}, request.body};
    // The headers are a multimap, so a header sent twice gives two entries.
    for (const auto& [name, value] : request.headers) {
        // cpp-httplib adds the peer's address as a header of its own.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT") {
            entry.headers.emplace_back(name, value);
        }
    }
    return entry;
}

// Fills the response for every kind except delay, which serve() handles itself by sleeping and
// then calling the real endpoint.
void answerForced(const ForcedAnswer& answer, const httplib::Request& request, httplib::Response& response) {
    switch (answer.kind) {
    case ForcedAnswer::Kind::status:
        response.status = answer.status;
        if (!answer.body.empty()) {
            response.set_content(answer.body, "application/json; charset=utf-8");
        } else if (answer.status >= 400) {
            // Reached only without a body of its own: a bare 503 gets a JSON error, a bare 202
            // stays empty.
            response.set_content(apiErrorBody(answer.status, "forced",
                                              "an answer forced by the control interface", answer.errorSubId)
                                     .dump(),
                                 "application/json; charset=utf-8");
        }
        break;
    case ForcedAnswer::Kind::empty:
        response.status = 204;
        break;
    case ForcedAnswer::Kind::garbage:
        response.status = 200;
        response.set_content("<<this is not JSON>>", "application/json");
        break;
    case ForcedAnswer::Kind::drop:
        // Headers that promise a body, then the end of the connection.
        response.status = 200;
        // The 64 bytes are announced but never sent. The provider shuts the socket down and
        // returns false, so the client sees a started answer break off. The descriptor is shut
        // down, not closed, because the HTTP library still owns it.
        response.set_content_provider(64, "application/json",
                                      [ssl = request.ssl](std::size_t, std::size_t, httplib::DataSink&) {
                                          if (ssl != nullptr) {
                                              ::shutdown(SSL_get_fd(ssl), SHUT_RDWR);
                                          }
                                          return false;
                                      });
        break;
    case ForcedAnswer::Kind::close:
        // Close the connection before a single byte of an answer.
        if (request.ssl != nullptr) {
            ::shutdown(SSL_get_fd(request.ssl), SHUT_RDWR);
        }
        break;
    case ForcedAnswer::Kind::delay:
        break;
    }
}

} // namespace

// Members are destroyed in reverse order: the listeners go first, then the endpoints, then the
// context and server identity they use. Keep the listeners last when adding members.
struct DevService::Impl {
    DevServiceOptions options;
    fs::path caFile;
    std::unique_ptr<ServiceContext> context;
    ServerIdentity server;
    RequestLog log;
    std::unique_ptr<OAuthEndpoints> oauth;
    std::unique_ptr<ApiEndpoints> api;
    std::unique_ptr<ControlEndpoints> control;
    std::unique_ptr<Listener> authListener;
    std::unique_ptr<Listener> apiListener;
    std::unique_ptr<Listener> controlListener;

    // Handles a request of either HTTPS listener; the name is "auth" or "api", and anything but
    // "auth" goes to the API. Control requests do not pass here, so they are neither recorded nor
    // forced.
    void serve(const std::string& listener, const httplib::Request& request, httplib::Response& response) {
        // Recorded before any answer is chosen, so requests whose connection is then dropped or
        // closed are listed too.
        log.add(recordRequest(listener, request));
        const auto forced = context->scenario.takeForced(request.method, request.path);
        // A delay only postpones the real answer: with 200 ms the endpoint runs 200 ms later, and
        // the log line still says "(forced)".
        if (forced && forced->kind == ForcedAnswer::Kind::delay) {
            std::this_thread::sleep_for(forced->delay);
        }
        if (forced && forced->kind != ForcedAnswer::Kind::delay) {
            answerForced(*forced, request, response);
        } else {
            if (listener == "auth") {
                oauth->handle(request, response);
            } else {
                api->handle(request, response);
            }
        }
        // Done after the answer is made, so it covers endpoint answers and forced JSON alike. Only
        // this exact header value is changed.
        if (context->scenario.get().jsonWithoutCharset &&
            response.get_header_value("Content-Type") == "application/json; charset=utf-8") {
            // set_header adds to the multimap, so without the erase the response would carry two
            // Content-Type headers.
            response.headers.erase("Content-Type");
            response.set_header("Content-Type", "application/json");
        }
        if (options.logRequests) {
            std::cerr << listener << ": " << request.method << " " << rawPath(request) << " -> "
                      << response.status << (forced ? " (forced)" : "") << std::endl;
        }
    }
};

DevService::DevService(DevServiceOptions options)
    : m_impl(std::make_unique<Impl>()) {
    auto& d = *m_impl;
    d.options = std::move(options);
    // Checked before anything is written to disk.
    if (d.options.stateDir.empty()) {
        throw std::invalid_argument("the local provisioning service needs a state directory");
    }
    if (d.options.caDir.empty()) {
        d.options.caDir = d.options.stateDir;
    }
    // Made absolute after the defaults are filled in, so the paths reported later do not depend on
    // the working directory.
    d.options.stateDir = fs::absolute(d.options.stateDir);
    d.options.caDir = fs::absolute(d.options.caDir);
    if (d.options.clientId.empty()) {
        d.options.clientId = BuildConfig::clientId;
    }
    fs::create_directories(d.options.stateDir);
    // The authority comes first because the server certificate is checked against it and, if need
    // be, signed by it.
    const auto tlsAuthority = loadTlsAuthority(d.options.caDir);
    d.caFile = tlsAuthority.certificateFile();
    d.server = loadOrIssueServerCertificate(d.options.stateDir, tlsAuthority);
    // The client and RADIUS authorities are separate from the TLS one and live in the state
    // directory even when caDir points elsewhere.
    d.context = std::make_unique<ServiceContext>(
        d.options.clientId,
        CertificateAuthority::loadOrCreate(d.options.stateDir, "client-ca", "velumi-dev-service client CA",
                                           CertificateAuthority::KeyType::ec),
        CertificateAuthority::loadOrCreate(d.options.stateDir, "radius-ca", "velumi-dev-service RADIUS CA",
                                           CertificateAuthority::KeyType::ec),
        TokenIssuer(loadOrCreateSigningKey(d.options.stateDir)), d.options.stateDir / "profiles.json",
        d.options.scenario);
    // Built after the context because it takes the two authorities stored there.
    d.context->radius = std::make_unique<RadiusFiles>(d.options.stateDir, d.context->radiusCa,
                                                      d.context->clientCa, demo::radiusServerName,
                                                      d.options.radiusChain, d.options.radiusServerRoot);
    d.context->publishRevocations();

    // The handlers keep this raw pointer and look up the endpoints only when a request arrives, so
    // the listeners can be made before the endpoints exist.
    Impl* impl = m_impl.get();
    d.authListener = Listener::https(d.server.certificate.get(), d.server.key.get(),
                                     [impl](const httplib::Request& request, httplib::Response& response) {
                                         impl->serve("auth", request, response);
                                     });
    d.apiListener = Listener::https(d.server.certificate.get(), d.server.key.get(),
                                    [impl](const httplib::Request& request, httplib::Response& response) {
                                        impl->serve("api", request, response);
                                    });
    d.authListener->bind(d.options.authPort);
    d.apiListener->bind(d.options.apiPort);
    if (d.options.controlListener) {
        d.controlListener =
            Listener::plain([impl](const httplib::Request& request, httplib::Response& response) {
                impl->control->handle(request, response);
            });
        d.controlListener->bind(d.options.controlPort);
    }

    // The issuer and the API port come from the bound listeners, so binding has to come first.
    d.context->tokens.setIssuer(authUri());
    d.context->apiPort = d.apiListener->port();
    d.oauth = std::make_unique<OAuthEndpoints>(*d.context);
    d.api = std::make_unique<ApiEndpoints>(*d.context);
    d.control = std::make_unique<ControlEndpoints>(*this);

    // Started last: a request served earlier would reach endpoint pointers that are still null.
    d.authListener->run();
    d.apiListener->run();
    if (d.controlListener) {
        d.controlListener->run();
    }
}

// Stops the listeners before the Impl that their handlers point to is destroyed.
DevService::~DevService() {
    stop();
}

// The destructor calls this again after an explicit stop, so the listeners can be stopped twice.
// The control listener may be null.
void DevService::stop() {
    for (auto* listener :
         {m_impl->authListener.get(), m_impl->apiListener.get(), m_impl->controlListener.get()}) {
        if (listener) {
            listener->stop();
        }
    }
}

int DevService::authPort() const {
    return m_impl->authListener->port();
}

int DevService::apiPort() const {
    return m_impl->apiListener->port();
}

// 0 means that there is no control listener.
int DevService::controlPort() const {
    return m_impl->controlListener ? m_impl->controlListener->port() : 0;
}

fs::path DevService::caFile() const {
    return m_impl->caFile;
}

// Uses the name localhost, which the server certificate carries. The same text is set as the token
// issuer, so changing it changes the tokens.
std::string DevService::authUri() const {
    return "https://localhost:" + std::to_string(authPort());
}

std::string DevService::apiUri() const {
    return "https://localhost:" + std::to_string(apiPort());
}

// Gives the ports and paths as one line of JSON, with the keys in the order written here.
std::string DevService::readyJson() const {
    const nlohmann::ordered_json ready = {{"authPort", authPort()},
                                          {"apiPort", apiPort()},
                                          {"controlPort", controlPort()},
                                          {"caFile", caFile().string()},
                                          {"radiusDir", radiusDir().string()}};
    return ready.dump();
}

Scenario DevService::scenario() const {
    return m_impl->context->scenario.get();
}

// Replaces the settings only; forced answers still waiting stay in place.
void DevService::setScenario(const Scenario& scenario) {
    m_impl->context->scenario.set(scenario);
}

// Goes back to the scenario given in the options, not to a default one, and drops the forced
// answers too.
void DevService::resetScenario() {
    m_impl->context->scenario.set(m_impl->options.scenario);
    m_impl->context->scenario.clearForced();
}

void DevService::forceNext(const ForcedAnswer& answer) {
    m_impl->context->scenario.force(answer);
}

void DevService::clearForcedAnswers() {
    m_impl->context->scenario.clearForced();
}

// Takes the lifetimes from the scenario in force at the time of the call.
TokenTriple DevService::mintTokens() const {
    return mintTokens(scenario().tokenLifetimes);
}

// Mints tokens for the demo user directly, without a login, through the issuer that the endpoints
// reach by way of the context.
TokenTriple DevService::mintTokens(const TokenLifetimes& lifetimes) const {
    const TokenGrant grant{demo::userId, m_impl->options.clientId, fullScope, {}};
    return m_impl->context->tokens.mintTriple(grant, lifetimes);
}

// Issues a profile through issueProfile, then packs its key and certificate into a PKCS#12 bundle.
// Both the bundle and the RADIUS CA (as DER, not PEM) are base64 text in the returned JSON.
std::string DevService::makeLegacyCertRecord(const std::string& profileName) {
    auto& context = *m_impl->context;
    const auto issued = issueProfile(context, demo::userId, profileName, "Linux", true);
    const nlohmann::ordered_json record = {
        {"client_cert", base64Encode(makeLegacyPkcs12(issued.key.get(), issued.certificate.get(),
                                                      BuildConfig::legacyBundlePassword, profileName))},
        {"identity", issued.record.identity},
        {"ca", base64Encode(certificateToDer(context.radiusCa.certificate()))}};
    return record.dump();
}

std::vector<RecordedRequest> DevService::requests() const {
    return m_impl->log.entries();
}

void DevService::clearRequests() {
    m_impl->log.clear();
}

std::vector<ProfileRecord> DevService::profiles() const {
    return m_impl->context->profiles.all();
}

std::string DevService::radiusCaPem() const {
    return m_impl->context->radiusCa.certificatePem();
}

// Empty when the state directory has no such file.
std::string DevService::radiusSecondRootPem() const {
    return readStateFile(m_impl->options.stateDir / "radius-second-ca.pem").value_or(std::string());
}

fs::path DevService::radiusDir() const {
    return m_impl->context->radius->directory();
}

// Creates the TLS authority, or finds it, without starting a service; returns the path of its
// certificate.
fs::path DevService::initCa(const fs::path& caDir) {
    return loadTlsAuthority(caDir).certificateFile();
}

// The folder of the extra CA file named in the build configuration: /a/dev/ca.pem gives /a/dev.
// Empty when none is configured, and also for a bare file name, which has no parent.
fs::path DevService::buildCaDir() {
    const fs::path caFile = BuildConfig::extraCaFile;
    return caFile.empty() ? fs::path() : caFile.parent_path();
}

} // namespace devservice
