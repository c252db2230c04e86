/*
 * Loads the NetworkManager module on demand and passes the channel's calls to it. Registering the
 * handler loads nothing; each call awaits load() first, so a failed load fails that call and
 * leaves the handler in place for the next. The module's entry point hands back a table of
 * functions, through which the calls then go.
 */
#include "velumi_wifi/NetworkManagerModule.h"

#include "my_logger/models/MyLogger.h"
#include "platform/OnDemandModule.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/WifiChannel.h"

namespace {

const OnDemandModule& module() {
    static const OnDemandModule module(
        QStringLiteral("The NetworkManager module"), QStringLiteral("NM_MODULE_MISSING"),
        OnDemandModule::searchPaths(VELUMI_WIFI_MODULE_FROM_BINDIR, VELUMI_WIFI_MODULE_IN_BUILD_TREE));
    return module;
}

const void* start(QFunctionPointer entry) {
    // Static, because the module is given only a pointer, which must stay valid after the call.
    static const wifi_module::Host host{&wifi_module::logWithMyLogger};
    return reinterpret_cast<wifi_module::EntryPoint>(entry)(&host);
}

} // namespace

void wifi_module::logWithMyLogger(LogLevel level, const QString& message, const CallerLocation& caller) {
    MyLogger::log(nullptr, message, level, std::nullopt, caller);
}

QCoro::Task<const wifi_module::Functions*> NetworkManagerModule::load() {
    auto loading = module().load(wifi_module::entryPointName, &start);
    co_return static_cast<const wifi_module::Functions*>(co_await std::move(loading));
}

void NetworkManagerModule::registerOnChannel() {
    MethodChannel(wifi_channel::name).setMethodCallHandler([](MethodCall call) -> QCoro::Task<QVariant> {
        auto loading = load();
        const wifi_module::Functions& module = *co_await std::move(loading);
        auto handling = module.handleMethodCall(std::move(call));
        co_return co_await std::move(handling);
    });
}
