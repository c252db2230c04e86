#pragma once

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/AppTheme.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Preferences;
class SingleInstance;

// The start-up of the program, in this order: the sign-in window's title-bar run ends at once; the
// application object; "Starting velumi-desktop"; the preferences "darkmode" and "locale"; the window
// settings (no system title bar, minimum 600 x 600, shown and activated, prevent-close on, listed in the
// taskbar); the stored proxy; the pruning of old log records; the version text; the root view.
class Startup {
public:
    // What start-up reads from the preferences for the root view.
    struct StoredSettings {
        std::optional<QString> language;
        std::optional<AppTheme::ThemeMode> mode;
    };
    static StoredSettings readStoredSettings(const Preferences& preferences);

    // "velumi " followed by the application's version ("velumi " alone when it has none).
    static QString versionText();

    // Registers the native services the program talks to over channels (the Wi-Fi installer). A
    // registration that fails prints one line naming the service and the error; start-up goes on.
    static void registerPlatformServices();

    // The settings applied to the window when start-up begins.
    static void prepareWindow(WindowManager& windowManager);

    // Steps after the application object exists, up to the running root view.
    QCoro::Task<> run();

    App* app() const { return m_app.get(); }

    // The running instance's end of the hand-over: what later starts hand over goes to the App.
    void setSingleInstance(SingleInstance* instance) { m_singleInstance = instance; }

private:
    std::unique_ptr<App> m_app;
    SingleInstance* m_singleInstance = nullptr;
};

// The program: start-up, then the event loop until a screen ends it. Returns the exit status.
int runVelumiDesktop(int argc, char** argv);
