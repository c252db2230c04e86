#include "velumi_wifi/NetworkManagerModule.h"

#include "my_logger/models/MyLogger.h"
#include "platform/OnDemandModule.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/WifiChannel.h"

namespace {

#ifdef VELUMI_WIFI_MODULE_IN_BUILD_TREE
constexpr const char* moduleInBuildTree = VELUMI_WIFI_MODULE_IN_BUILD_TREE;
#else
constexpr const char* moduleInBuildTree = nullptr;
#endif

} // namespace

void wifi_module::logWithMyLogger(LogLevel level, const QString& message, const CallerLocation& caller) {
    MyLogger::log(nullptr, message, level, std::nullopt, caller);
}

const wifi_module::Functions& NetworkManagerModule::functions() {
    static const wifi_module::Host host{&wifi_module::logWithMyLogger};
    static const OnDemandModule module(
        QStringLiteral("The NetworkManager module"), QStringLiteral("NM_MODULE_MISSING"),
        OnDemandModule::searchPaths(VELUMI_WIFI_MODULE_FROM_BINDIR, moduleInBuildTree));
    return *static_cast<const wifi_module::Functions*>(
        module.functions(wifi_module::entryPointName, [](QFunctionPointer entry) -> const void* {
            return reinterpret_cast<wifi_module::EntryPoint>(entry)(&host);
        }));
}

void NetworkManagerModule::registerOnChannel() {
    MethodChannel(wifi_channel::name).setMethodCallHandler([](MethodCall call) -> QCoro::Task<QVariant> {
        const wifi_module::Functions& module = functions();
        auto handling = module.handleMethodCall(std::move(call));
        co_return co_await std::move(handling);
    });
}
