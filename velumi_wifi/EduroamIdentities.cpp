#include "velumi_wifi/EduroamIdentities.h"

#include "velumi_wifi/NetworkManagerModule.h"

EduroamIdentities::EduroamIdentities(std::chrono::milliseconds timeLimit)
    : m_timeLimit(timeLimit) {}

QCoro::Task<QStringList> EduroamIdentities::read() const {
    auto reading = readConnections();
    const auto connections = co_await std::move(reading);
    QStringList identities;
    for (const auto& connection : connections) {
        identities << connection.identity;
    }
    co_return identities;
}

QCoro::Task<QList<EduroamConnectionFacts>> EduroamIdentities::readConnections() const {
    auto loading = NetworkManagerModule::load();
    const wifi_module::Functions& module = *co_await std::move(loading);
    auto reading = module.readEduroamConnections(m_timeLimit);
    co_return co_await std::move(reading);
}
