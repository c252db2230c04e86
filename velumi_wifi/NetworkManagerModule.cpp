#include "velumi_wifi/NetworkManagerModule.h"

#include "my_logger/models/MyLogger.h"
#include "platform/PlatformException.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/WifiChannel.h"

#include <QLibrary>
#include <filesystem>
#include <mutex>

namespace {

const wifi_module::Functions* loadModule() {
    static const wifi_module::Host host{&wifi_module::logWithMyLogger};
    QStringList failures;
    for (const QString& path : NetworkManagerModule::searchPaths()) {
        if (!std::filesystem::exists(path.toStdString())) {
            failures << QStringLiteral("%1: missing").arg(path);
            continue;
        }
        // Never unloaded: the module's coroutines and strings may be in use until the end.
        QLibrary library(path);
        const auto entry =
            reinterpret_cast<wifi_module::EntryPoint>(library.resolve(wifi_module::entryPointName));
        if (!entry) {
            failures << QStringLiteral("%1: %2").arg(path, library.errorString());
            continue;
        }
        if (const wifi_module::Functions* functions = entry(&host)) {
            return functions;
        }
        failures << QStringLiteral("%1: the module refused to start").arg(path);
    }
    throw PlatformException(QStringLiteral("NM_MODULE_MISSING"),
                            QStringLiteral("The NetworkManager module of velumi cannot be loaded (%1); "
                                           "reinstall velumi-desktop")
                                .arg(failures.join(QStringLiteral("; "))));
}

} // namespace

void wifi_module::logWithMyLogger(LogLevel level, const QString& message, const CallerLocation& caller) {
    MyLogger::log(nullptr, message, level, std::nullopt, caller);
}

const wifi_module::Functions& NetworkManagerModule::functions() {
    static std::mutex mutex;
    static const wifi_module::Functions* loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (!loaded) {
        loaded = loadModule();
    }
    return *loaded;
}

void NetworkManagerModule::registerOnChannel() {
    MethodChannel(wifi_channel::name).setMethodCallHandler([](MethodCall call) -> QCoro::Task<QVariant> {
        const wifi_module::Functions& module = functions();
        auto handling = module.handleMethodCall(std::move(call));
        co_return co_await std::move(handling);
    });
}

QStringList NetworkManagerModule::searchPaths() {
    QStringList paths;
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        paths << QString::fromStdString(
            (executable.parent_path() / VELUMI_WIFI_MODULE_FROM_BINDIR).lexically_normal().string());
    }
#ifdef VELUMI_WIFI_MODULE_IN_BUILD_TREE
    paths << QStringLiteral(VELUMI_WIFI_MODULE_IN_BUILD_TREE);
#endif
    return paths;
}
