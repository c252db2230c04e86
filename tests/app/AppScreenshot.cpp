// Draws one screen of the app offscreen and saves it as a PNG, for scripts/screenshots.
//
//   velumi-app-screenshot --out FILE [--route / | /home] [--page 0|1|2] [--theme light|dark]
//                         [--locale en|de] [--size 1024x720] [--dialog close]
//
// The screen is the real one: the login screen shows its Login button once its restore has ended; the
// main window is opened through the route table as after a sign-in.

#include "BuildConfig.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/Startup.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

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
                       {"dialog", "Open a dialog before drawing: close", "name"}});
    parser.process(application);
    if (!parser.isSet("out")) {
        return fail("--out is required");
    }

    const auto size = parser.value("size").split('x');
    App::Options options;
    options.storedLanguage = parser.value("locale");
    options.storedMode =
        parser.value("theme") == "dark" ? AppTheme::ThemeMode::dark : AppTheme::ThemeMode::light;
    options.versionText = Startup::versionText();
    options.exit = [](int) {};
    auto* windowManager = new WindowManager();
    Startup::prepareWindow(*windowManager);
    options.windowManager = windowManager;
    App app(std::move(options));
    app.run();
    auto* window = windowManager->window();
    window->resize(size.value(0).toInt(), size.value(1).toInt());

    if (parser.value("route") == App::homeRoute) {
        app.replace(App::homeRoute);
        if (auto* main = qobject_cast<MainPage*>(app.currentScreen())) {
            main->setSelectedIndex(parser.value("page").toInt());
        }
    } else if (!waitFor([&] {
                   auto* landing = qobject_cast<LandingPage*>(app.currentScreen());
                   return landing && !landing->isRedirecting();
               })) {
        return fail("the login screen did not finish its restore");
    }
    if (parser.value("dialog") == "close") {
        windowManager->close();
        if (!waitFor([&] { return app.dialogs()->top() != nullptr; })) {
            return fail("no close confirmation");
        }
    }
    // Let animations (dialog fade-in, progress) reach a steady picture.
    settle(800);

    auto* quickWindow = qobject_cast<QQuickWindow*>(window);
    const auto image = quickWindow->grabWindow();
    if (image.isNull() || !image.save(parser.value("out"))) {
        return fail("could not grab or save the window");
    }
    return 0;
}
