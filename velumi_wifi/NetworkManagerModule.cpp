#include "velumi_wifi/NetworkManagerModule.h"

#include "my_logger/models/MyLogger.h"
#include "platform/PlatformException.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/WifiChannel.h"

#include <QCoroFuture>
#include <QFuture>
#include <QLibrary>
#include <QPromise>
#include <QThreadPool>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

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

// Maps the module's library without running its entry point, on a pool thread: the dynamic linker's
// work for the module, libnm, GIO and the rest took about 20 ms of the UI thread. A library that does
// not load is left to functions(), which reports why.
QFuture<void> mapLibraryInBackground() {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise] {
        for (const QString& path : NetworkManagerModule::searchPaths()) {
            if (QLibrary(path).load()) { // stays loaded: QLibrary's destructor does not unload
                break;
            }
        }
        promise->finish();
    });
    return future;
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

QCoro::Task<const wifi_module::Functions*> NetworkManagerModule::load() {
    // Only the caller's thread (the UI thread) touches this; a finished mapping is awaited at once.
    static std::optional<QFuture<void>> mapping;
    if (!mapping) {
        mapping = mapLibraryInBackground();
    }
    co_await QFuture<void>(*mapping);
    co_return &functions();
}

void NetworkManagerModule::registerOnChannel() {
    MethodChannel(wifi_channel::name).setMethodCallHandler([](MethodCall call) -> QCoro::Task<QVariant> {
        auto loading = load();
        const wifi_module::Functions& module = *co_await std::move(loading);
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
