#include "velumi_wifi/ConnectionFactsReader.h"

#include "velumi_wifi/NetworkManagerModule.h"

ConnectionFactsReader::ConnectionFactsReader(std::chrono::milliseconds timeLimit)
    : m_timeLimit(timeLimit) {}

QCoro::Task<wifi::NetworkManagerFacts> ConnectionFactsReader::read() const {
    auto loading = NetworkManagerModule::load();
    const wifi_module::Functions& module = *co_await std::move(loading);
    auto reading = module.readConnectionFacts(m_timeLimit);
    co_return co_await std::move(reading);
}
