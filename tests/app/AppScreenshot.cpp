// Draws one screen of the app offscreen and saves it as a PNG, for scripts/screenshots.
//
//   velumi-app-screenshot --out FILE [--route / | /home] [--page 0|1|2] [--theme light|dark]
//                         [--locale en|de] [--size 1024x720] [--dialog close]
//                         [--service [--profiles [--profile-validity-days N]]] [--browser-wait]
//                         [--focus NAME]
//
// The screen is the real one: the login screen shows its Login button once its restore has ended; the
// main window is opened through the route table as after a sign-in. With --service the app talks to a
// local provisioning service started for the run, as its demo user: the login screen restores the
// stored session and the pages show the service's data. With --profiles the user also has this device's
// profile (named after the operating system) and two other profiles, requested before the app starts.
// With --browser-wait the login screen waits for the sign-in in the web browser (no browser is opened).
// With --focus, Tab is pressed until the control of that accessible name has the keyboard focus (its
// focus ring shows).

#include "BuildConfig.h"
#include "dev_service/DevService.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/OsRelease.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/Startup.h"
#include "velumi_connect_desktop/actions/AppActions.h"
#include "velumi_connect_desktop/subpages/HomePage.h"

#include <QAccessible>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Runs a keyring operation to its end; false when it failed.
bool runToEnd(QCoro::Task<> task) {
    bool done = false;
    bool succeeded = false;
    [](QCoro::Task<> task, bool& done, bool& succeeded) -> QCoro::Task<> {
        try {
            co_await std::move(task);
            succeeded = true;
        } catch (...) {
        }
        done = true;
    }(std::move(task), done, succeeded);
    waitFor([&] { return done; });
    return succeeded;
}

bool store(const QString& key, const std::string& value) {
    return runToEnd(SecretStore::write(key, QString::fromStdString(value)));
}

// Requests this device's profile and two other profiles of the user through the service client, then
// drops the client, so that the app's login screen restores the session as at a start of the program.
bool requestProfiles(const devservice::DevService& service) {
    bool done = false;
    bool succeeded = false;
    [](QUrl apiUri, QUrl authUri, bool& done, bool& succeeded) -> QCoro::Task<> {
        try {
            auto init = Api::instance().init(apiUri, authUri);
            co_await std::move(init);
            for (const auto& name :
                 {QStringLiteral("Phone"), QStringLiteral("Tablet"), operatingSystemName()}) {
                // The last one stays stored as this device's profile.
                auto request = PFXProfile::requestProfile(Api::instance(), name);
                co_await std::move(request);
            }
            succeeded = true;
        } catch (...) {
        }
        done = true;
    }(QUrl(QString::fromStdString(service.apiUri())), QUrl(QString::fromStdString(service.authUri())), done,
                                                               succeeded);
    waitFor([&] { return done; });
    Api::resetForTesting();
    return succeeded;
}

int fail(const char* message) {
    std::fprintf(stderr, "velumi-app-screenshot: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QString::fromUtf8(BuildConfig::appId));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(BuildConfig::version));

    QCommandLineParser parser;
    parser.addOptions({{"out", "PNG file to write", "file"},
                       {"route", "Route to show", "route", "/"},
                       {"page", "Page of the main window", "index", "0"},
                       {"theme", "light or dark", "theme", "light"},
                       {"locale", "en or de", "code", "en"},
                       {"size", "Window size", "WxH", "1024x720"},
                       {"dialog", "Open a dialog before drawing: close", "name"},
                       {"service", "Signed in to a local provisioning service started for the run"},
                       {"profiles", "With --service: this device's profile and two other profiles"},
                       {"profile-validity-days", "With --profiles: the days the profiles are valid", "days"},
                       {"browser-wait", "The login screen waits for the sign-in in the web browser"},
                       {"focus", "Tab to the control of this accessible name before drawing", "name"}});
    parser.process(application);
    if (!parser.isSet("out")) {
        return fail("--out is required");
    }

    // The local provisioning service and the demo user's session in the keyring.
    QTemporaryDir serviceState;
    std::unique_ptr<devservice::DevService> service;
    if (parser.isSet("service")) {
        devservice::DevServiceOptions serviceOptions;
        serviceOptions.stateDir = serviceState.path().toStdString();
        serviceOptions.caDir = devservice::DevService::buildCaDir();
        serviceOptions.controlListener = false;
        service = std::make_unique<devservice::DevService>(serviceOptions);
        const auto tokens = service->mintTokens();
        if (!store(SecretStoreKeys::accessToken, tokens.accessToken) ||
            !store(SecretStoreKeys::refreshToken, tokens.refreshToken) ||
            !store(SecretStoreKeys::idToken, tokens.idToken)) {
            return fail("the session could not be stored in the keyring");
        }
        if (parser.isSet("profile-validity-days")) {
            auto scenario = service->scenario();
            scenario.profileValidityDays = parser.value("profile-validity-days").toInt();
            service->setScenario(scenario);
        }
        if (parser.isSet("profiles") && !requestProfiles(*service)) {
            return fail("the profiles could not be requested");
        }
    }

    const auto size = parser.value("size").split('x');
    App::Options options;
    options.actions = std::make_shared<AppActions>(Api::instance(), LogsProvider::instance(), Preferences());
    options.storedLanguage = parser.value("locale");
    options.storedMode =
        parser.value("theme") == "dark" ? AppTheme::ThemeMode::dark : AppTheme::ThemeMode::light;
    options.versionText = Startup::versionText();
    options.exit = [](int) {};
    options.openInBrowser = [](const QUrl&) { return true; };
    if (service) {
        options.authUri = QUrl(QString::fromStdString(service->authUri()));
        options.apiUri = QUrl(QString::fromStdString(service->apiUri()));
    }
    auto* windowManager = new WindowManager();
    Startup::prepareWindow(*windowManager);
    options.windowManager = windowManager;
    App app(std::move(options));
    app.run();
    auto* window = windowManager->window();
    window->resize(size.value(0).toInt(), size.value(1).toInt());

    if (parser.value("route") == QStringLiteral("/home")) {
        if (service) {
            // The stored session leads to the main window.
            if (!waitFor([&] { return app.currentRoute() == App::Route::Home; })) {
                return fail("the session was not restored");
            }
        } else {
            app.replace(App::Route::Home);
        }
        if (auto* main = qobject_cast<MainPage*>(app.currentScreen())) {
            main->setSelectedIndex(parser.value("page").toInt());
            auto* home = qobject_cast<HomePage*>(main->page());
            if (home && service && !waitFor([&] { return home->content() != HomePage::Content::Loading; })) {
                return fail("the home page did not load");
            }
        }
    } else if (!waitFor([&] {
                   auto* landing = qobject_cast<LandingPage*>(app.currentScreen());
                   return landing && !landing->isRedirecting();
               })) {
        return fail("the login screen did not finish its restore");
    } else if (parser.isSet("browser-wait")) {
        auto* landing = qobject_cast<LandingPage*>(app.currentScreen());
        landing->loginWithBrowser();
        if (!waitFor([&] { return landing->isWaitingForBrowser(); })) {
            return fail("the login screen does not wait for the web browser");
        }
    }
    if (parser.value("dialog") == "close") {
        windowManager->close();
        if (!waitFor([&] { return app.dialogs()->top() != nullptr; })) {
            return fail("no close confirmation");
        }
    }
    // Let animations (dialog fade-in, progress) reach a steady picture, and a page its service data.
    settle(service ? 2500 : 800);
    if (parser.isSet("focus")) {
        auto* focusWindow = qobject_cast<QQuickWindow*>(window);
        focusWindow->requestActivate();
        const auto focusedName = [&] {
            auto* item = focusWindow->activeFocusItem();
            auto* accessible =
                item ? QAccessible::queryAccessibleInterface(static_cast<QObject*>(item)) : nullptr;
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        for (int step = 0; step < 60 && focusedName() != parser.value("focus"); ++step) {
            QTest::keyClick(focusWindow, Qt::Key_Tab);
            settle(20);
        }
        if (focusedName() != parser.value("focus")) {
            return fail("Tab does not reach the control to focus");
        }
        settle(300);
    }

    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    const auto image = quickWindow->grabWindow();
    if (service) {
        // The next run starts without a session.
        runToEnd(SecretStore::removeAll());
    }
    if (image.isNull() || !image.save(parser.value("out"))) {
        return fail("could not grab or save the window");
    }
    return 0;
}
