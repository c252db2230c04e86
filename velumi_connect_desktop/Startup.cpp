#include "velumi_connect_desktop/Startup.h"

#include "BuildConfig.h"
#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogPruning.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/Preferences.h"
#include "velumi_api_package/Api.h"
#include "velumi_connect_desktop/CommandLine.h"
#include "velumi_connect_desktop/GuiModule.h"
#include "velumi_connect_desktop/SingleInstance.h"
#include "velumi_connect_desktop/StallProbe.h"
#include "velumi_connect_desktop/VersionText.h"
#include "velumi_connect_desktop/actions/AppActions.h"
#include "velumi_connect_desktop/cli/CommandRunner.h"
#include "velumi_wifi/NetworkManagerModule.h"

#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

Startup::StoredSettings Startup::readStoredSettings(const Preferences& preferences) {
    StoredSettings stored;
    if (const auto dark = preferences.getBool(Preferences::darkmode)) {
        stored.mode = *dark ? AppTheme::ThemeMode::dark : AppTheme::ThemeMode::light;
    }
    stored.language = preferences.getString(Preferences::locale);
    return stored;
}

QString Startup::versionText() {
    return ::versionText();
}

void Startup::registerPlatformServices() {
    try {
        NetworkManagerModule::registerOnChannel();
    } catch (const std::exception& error) {
        std::printf("Could not register the Wi-Fi installer (NetworkManager): %s\n", error.what());
        std::fflush(stdout);
    }
}

void Startup::prepareWindow(WindowManager& windowManager) {
    windowManager.waitUntilReadyToShow([&windowManager] {
        windowManager.setTitleBarHidden(true);
        windowManager.show();
        windowManager.setPreventClose(true);
        windowManager.setSkipTaskbar(false);
    });
    windowManager.setMinimumSize(QSize(600, 600));
}

QCoro::Task<> Startup::run() {
    std::optional<QCoro::Task<SingleInstance::Role>> claiming;
    if (m_singleInstance) {
        claiming = m_singleInstance->startInBackground(m_url);
    }

    const auto stored = readStoredSettings(Preferences());
    auto* windowManager = new WindowManager();
    prepareWindow(*windowManager);
    // The actions layer, once for the whole program; the App hands its parts to the screens.
    auto actions = std::make_shared<AppActions>(Api::instance(), LogsProvider::instance(), Preferences());
    auto& proxySettings = actions->proxySettings;
    App::Options options;
    options.storedLanguage = stored.language;
    options.storedMode = stored.mode;
    options.versionText = versionText();
    options.systemLanguages = QLocale::system().uiLanguages();
    options.windowManager = windowManager;
    options.actions = std::move(actions);
    auto app = std::make_unique<App>(std::move(options));
    if (m_singleInstance) {
        // Before the claim can be settled, so that no later start's call (delivered on this thread's
        // event loop) finds nothing connected.
        QObject::connect(m_singleInstance, &SingleInstance::activationRequested, app.get(),
                         &App::activateWindow);
        QObject::connect(m_singleInstance, &SingleInstance::urlReceived, app.get(), &App::openHandedOverUrl);
    }

    // The window is built while the claim goes on, but shown (and its first screen started) only by
    // the running instance, after the rest of start-up.
    app->build();

    if (claiming) {
        const auto role = co_await std::move(*claiming);
        if (role == SingleInstance::Role::handedOver) {
            // Queued: the claim may have been settled before the event loop runs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            co_return;
        }
    }
    MyLogger::info(QStringLiteral("Starting velumi-desktop"));
    auto proxy = proxySettings.restoreAtStartup();
    co_await std::move(proxy);
    pruneOldLogs();

    m_app = std::move(app);
    m_app->go();
    co_return;
}

namespace {

QCoro::Task<> start(Startup& startup) {
    try {
        auto run = startup.run();
        co_await std::move(run);
    } catch (...) {
        MyLogger::log(std::current_exception(), QStringLiteral("velumi-desktop could not start"),
                      LogLevel::ERROR, StackTrace::current());
        // Queued: start-up may fail before the event loop runs, and exit() only ends a running loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    }
}

} // namespace

int runVelumiDesktop(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String(gui_module::titleBarInstanceArgument)) {
        return 0;
    }
    // The commands (--status, --check-expiry, --help, ...) run without a window or web engine.
    const CommandLine commandLine(arguments);
    if (commandLine.command() != CommandLine::Command::startApp) {
        return runCommand(commandLine, argc, argv);
    }

    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QString::fromUtf8(BuildConfig::appId));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("velumi"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(BuildConfig::version));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(BuildConfig::appId));

    // One instance per session: a later start hands its sign-in URL (or the wish for the window) to
    // the running one and ends (Startup::run).
    SingleInstance instance(QString::fromUtf8(BuildConfig::appId));
    // Measurements only: the UI thread's event loop gaps, when VELUMI_STALL_LOG names a file.
    StallProbe::installFromEnvironment(application);

    Startup::registerPlatformServices();
    Startup startup;
    startup.setSingleInstance(&instance, commandLine.url());
    start(startup);
    return QGuiApplication::exec();
}
