// The entry point of the NetworkManager module (velumi-wifi-nm.so), the only symbol it exports.

#include "velumi_wifi/ConnectionFactsQuery.h"
#include "velumi_wifi/EduroamIdentityQuery.h"
#include "velumi_wifi/NetworkManagerInstaller.h"
#include "velumi_wifi/WifiModule.h"

namespace {

// Set once, by the entry point, before any function of the module runs.
wifi_module::Log hostLog = nullptr;

QCoro::Task<QVariant> handleMethodCall(MethodCall call) {
    return NetworkManagerInstaller::handleMethodCall(std::move(call), hostLog);
}

QCoro::Task<wifi::NetworkManagerFacts> readConnectionFacts(std::chrono::milliseconds timeLimit) {
    return wifi::queryConnectionFacts(WifiFileStore(WifiFileStore::defaultDirectory()), timeLimit);
}

constexpr wifi_module::Functions functions{&handleMethodCall, &wifi::queryEduroamConnections,
                                           &readConnectionFacts};

} // namespace

extern "C" Q_DECL_EXPORT const wifi_module::Functions*
velumi_wifi_module_functions(const wifi_module::Host* host) {
    if (!host || !host->log) {
        return nullptr;
    }
    hostLog = host->log;
    return &functions;
}
