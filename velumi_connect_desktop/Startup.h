#pragma once

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/AppTheme.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class Preferences;
class SingleInstance;

// The start-up of the program, in this order: the sign-in window's title-bar run ends at once; the
// application object; the claim of the single instance on the session bus, which goes on on a pool
// thread while the preferences "darkmode" and "locale" are read, the window settings are made (no
// system title bar, minimum 600 x 600, shown and activated, prevent-close on, listed in the taskbar),
// the App is made and its window built; once this is the running instance, "Starting velumi-desktop";
// the stored proxy; the pruning of old log records; the root view shown. Nothing is logged, stored or
// shown before the claim is settled, so that a start that hands over to the running instance leaves no
// trace but its message.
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

    // The single instance that run() claims, with the URL this start was given: what later starts
    // hand over goes to the App; when another instance runs, this start hands the URL over and ends.
    void setSingleInstance(SingleInstance* instance, std::optional<QUrl> url) {
        m_singleInstance = instance;
        m_url = std::move(url);
    }

private:
    std::unique_ptr<App> m_app;
    SingleInstance* m_singleInstance = nullptr;
    std::optional<QUrl> m_url;
};

// The program: start-up, then the event loop until a screen ends it. Returns the exit status.
int runVelumiDesktop(int argc, char** argv);
