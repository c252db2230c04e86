// The application shell's state objects without a window: languages, themes, the route table, the
// dialogs, the close handling, the main window's selection and the start-up.

#include "AppTestSupport.h"
#include "RunTask.h"
#include "platform/PlatformException.h"
#include "platform/Preferences.h"
#include "platform/SecretStore.h"
#include "platform/StateError.h"
#include "platform/WebSignInProcess.h"
#include "platform/WebSignInWindow.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/src/ProxiedHttpOverrides.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/Startup.h"
#include "velumi_connect_desktop/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPalette>
#include <QProcess>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

using test::LogWatch;
using test::makeApp;
using test::press;
using test::runTask;
using test::waitForDialog;
using test::waitUntil;
using Mode = AppTheme::ThemeMode;

namespace {

// Makes the desktop's palette dark (or light) for the life of the object.
class DesktopPalette {
public:
    // The old palette is copied in the initializer, before the new one is set. Events are
    // processed at the end so that notifications queued by the palette change are delivered before
    // the test goes on.
    explicit DesktopPalette(bool dark)
        : m_saved(QGuiApplication::palette()) {
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xf3, 0xf3, 0xf3));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        QGuiApplication::setPalette(palette);
        QCoreApplication::processEvents();
    }
    // Nested objects unwind in reverse order: a dark palette made inside the scope of a light one
    // puts the light one back, not the palette the test program started with.
    ~DesktopPalette() {
        QGuiApplication::setPalette(m_saved);
        QCoreApplication::processEvents();
    }

private:
    QPalette m_saved;
};

// What a dialog is expected to show. Buttons are compared in order, and the emphasized value is an
// index into that list. A null body means that the body is not compared.
struct DialogTexts {
    QString title;
    QString body;
    QStringList buttons;
    int emphasized;
};

// The ASSERT leaves this helper alone, not the test that called it. With a null dialog the failure
// is recorded, the other comparisons are skipped and the calling test continues.
void expectDialog(const DialogRequest* dialog, const DialogTexts& expected) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), expected.title);
    // This tests for null, not for empty: a body given as {} is skipped, while QStringLiteral("")
    // would be compared and would demand an empty body.
    if (!expected.body.isNull()) {
        EXPECT_EQ(dialog->body(), expected.body);
    }
    EXPECT_EQ(dialog->buttons(), expected.buttons);
    EXPECT_EQ(dialog->emphasizedButton(), expected.emphasized);
}

} // namespace

// --- Languages -----------------------------------------------------------------------------------

TEST(AppLocalizationsTest, LookupGivesTheCatalogueOfTheLanguageWithItsCompiledTexts) {
    const auto german = lookupAppLocalizations(QStringLiteral("de"));
    EXPECT_EQ(german->localeName(), "de");
    EXPECT_NE(dynamic_cast<const AppLocalizationsDe*>(german.get()), nullptr);
    // The German texts are compiled in (an empty catalogue would give the English source text).
    EXPECT_EQ(german->translate("Dialogs", "Confirm close"), QStringLiteral("Anwendung schließen"));
    EXPECT_EQ(german->translate("LandingPageView", "Login"), QStringLiteral("Anmelden"));

    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(english->localeName(), "en");
    EXPECT_NE(dynamic_cast<const AppLocalizationsEn*>(english.get()), nullptr);
    EXPECT_EQ(english->translate("Dialogs", "Confirm close"), QStringLiteral("Confirm close"));

    // The region is dropped in the lookup, and the name reported is that of the catalogue found,
    // not the one asked for: "de_AT" comes back as "de".
    EXPECT_EQ(lookupAppLocalizations(QStringLiteral("de_AT"))->localeName(), "de");
}

TEST(AppLocalizationsTest, LookupOfAnotherLanguageFailsNamingIt) {
    try {
        lookupAppLocalizations(QStringLiteral("fr"));
        // FAIL() returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "no error for fr";
    } catch (const std::invalid_argument& error) {
        // Just the start of the message is pinned, including the quoted locale; what follows it
        // may change freely.
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral(
                            "AppLocalizations.delegate failed to load unsupported locale \"fr\". ")))
            << error.what();
    }
    EXPECT_FALSE(AppLocalizations::isSupported(QStringLiteral("fr")));
    EXPECT_TRUE(AppLocalizations::isSupported(QStringLiteral("de")));
}

// Checks the order of choice. A stored language decides alone, with English when it has no
// catalogue. Without a stored one the system's list is searched from the front, with English when
// nothing in it matches: for {"fr-FR", "de-CH"} the first entry is passed over and the second
// gives "de".
TEST(AppLocalizationsTest, LanguageInEffect) {
    struct Case {
        // No value means that nothing is stored, which differs from a stored language without a
        // catalogue: the first consults the system's list, the second does not.
        std::optional<QString> stored;
        QStringList system;
        QString expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, {"de-DE", "de", "en"}, "de"}, // the system's first language
        {std::nullopt, {"fr-FR", "fr"}, "en"},       // a system in French: English
        {std::nullopt, {"fr-FR", "de-CH"}, "de"},    // the first supported one of the system's list
        {std::nullopt, {}, "en"},
        {std::nullopt, {"C"}, "en"},
        {"de", {"en-US"}, "de"}, // the stored language wins over the system
        {"en", {"de-DE"}, "en"},
        {"fr", {"de-DE"}, "en"}, // a stored language without a catalogue: English, not the system's
        {"de_AT", {"en-US"}, "de"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveLanguage(c.stored, c.system), c.expected)
            << "stored " << c.stored.value_or("none").toStdString() << ", system "
            << c.system.join(',').toStdString();
    }
}

TEST(ShellTest, StoredLanguageIsInEffectAtOnceAndSwitchesAtRunTime) {
    // The system's language is set to English here, so a German result can come from the stored
    // language alone.
    auto app = makeApp(QStringLiteral("de"), std::nullopt, {QStringLiteral("en-US")});
    EXPECT_EQ(app->language(), "de");
    auto german = app->dialogs()->askCloseConfirmation();
    expectDialog(waitForDialog(*app->dialogs()), {QStringLiteral("Anwendung schließen"),
                                                  QStringLiteral("Möchten Sie die Anwendung schließen?"),
                                                  {QStringLiteral("Ja"), QStringLiteral("Nein")},
                                                  0});
    // The German dialog is answered before the language changes, so that the next check reads the
    // newly opened one.
    press(*app->dialogs(), QStringLiteral("Nein"));

    // The spy is made after the app, so it counts the switch and not the initial language. One
    // call of setLocale has to give exactly one signal. The holder that makeApp returns forwards
    // -> to the App; the spy needs the App's own pointer.
    QSignalSpy languageChanged(app.app.get(), &App::languageChanged);
    app->theme()->setLocale(QStringLiteral("en"));
    EXPECT_EQ(languageChanged.count(), 1);
    EXPECT_EQ(app->language(), "en");
    EXPECT_EQ(app->localizations()->localeName(), "en");
    auto english = app->dialogs()->askCloseConfirmation();
    expectDialog(waitForDialog(*app->dialogs()),
                 {QStringLiteral("Confirm close"),
                  QStringLiteral("Are you sure you want to close this window?"),
                  {QStringLiteral("Yes"), QStringLiteral("No")},
                  0});
    press(*app->dialogs(), QStringLiteral("No"));
}

TEST(ShellTest, UnsupportedStoredLanguageGivesEnglishEvenOnAGermanDesktop) {
    auto app = makeApp(QStringLiteral("fr"), std::nullopt, {QStringLiteral("de-DE")});
    EXPECT_EQ(app->language(), "en");
    // The theme keeps the stored value as it was, while language() gives the resolved one. The
    // fallback to English therefore does not overwrite the user's choice.
    EXPECT_EQ(app->theme()->locale(), QStringLiteral("fr"));
}

// --- Themes --------------------------------------------------------------------------------------

TEST(ShellTest, ThemeModeAgainstTheDesktopsBrightness) {
    struct Case {
        bool desktopDark;
        std::optional<Mode> stored;
        bool expectedDark;
    };
    const std::vector<Case> cases{
        {true, std::nullopt, true}, {false, std::nullopt, false}, {true, Mode::light, false},
        {false, Mode::dark, true},  {true, Mode::dark, true},     {false, Mode::light, false},
    };
    for (const auto& c : cases) {
        // The palette has to be in place before the app is made. Declared first, it is also
        // destroyed last, so the app is gone before the old palette returns at the end of each
        // round.
        const DesktopPalette desktop(c.desktopDark);
        auto app = makeApp(std::nullopt, c.stored);
        EXPECT_EQ(app->isDarkTheme(), c.expectedDark)
            << "desktop " << (c.desktopDark ? "dark" : "light") << ", stored mode "
            << (c.stored ? static_cast<int>(*c.stored) : -1);
        // mode() gives the setting, not its outcome: with nothing stored it stays Mode::system,
        // even though isDarkTheme() has already been resolved from the palette.
        EXPECT_EQ(app->theme()->mode(), c.stored.value_or(Mode::system));
    }
}

TEST(ShellTest, SystemModeFollowsTheDesktopWhileTheProgramRuns) {
    const DesktopPalette light(false);
    auto app = makeApp();
    // The starting point has to be light, otherwise the first wait below would succeed without any
    // change having happened.
    ASSERT_FALSE(app->isDarkTheme());
    QSignalSpy changed(app.app.get(), &App::darkThemeChanged);
    {
        // The inner scope makes two changes out of one object: its constructor turns the desktop
        // dark and its destructor restores the outer light palette.
        const DesktopPalette dark(true);
        EXPECT_TRUE(waitUntil([&] { return app->isDarkTheme(); }));
    }
    EXPECT_TRUE(waitUntil([&] { return !app->isDarkTheme(); }));
    // One signal for light to dark and one for dark to light. A third would mean that a
    // notification was sent without a change or sent twice.
    EXPECT_EQ(changed.count(), 2);
}

TEST(ShellTest, DarkModeToggleStoresThePreferenceAndSwitchesTheWholeApplication) {
    const DesktopPalette light(false);
    auto app = makeApp();
    QSignalSpy themeChanged(app->theme(), &AppTheme::changed);

    app->setDarkMode(true);
    // The value is read back through a new Preferences object, which shows that it reached the
    // store and not just the theme's state.
    EXPECT_EQ(Preferences().getBool(Preferences::darkmode), true);
    EXPECT_EQ(app->theme()->mode(), Mode::dark);
    EXPECT_TRUE(app->isDarkTheme());

    app->setDarkMode(false);
    EXPECT_EQ(Preferences().getBool(Preferences::darkmode), false);
    // The mode is checked as well as the brightness, because on this light desktop Mode::system
    // would look the same. Switching dark mode off stores an explicit light mode; it does not
    // return to following the desktop.
    EXPECT_EQ(app->theme()->mode(), Mode::light);
    EXPECT_FALSE(app->isDarkTheme());
    EXPECT_EQ(themeChanged.count(), 2);
}

TEST(ShellTest, AccentIsTheSameBlueInBothThemes) {
    auto light = makeApp(std::nullopt, Mode::light);
    auto dark = makeApp(std::nullopt, Mode::dark);
    EXPECT_EQ(light->theme()->accentColor(), AppTheme::systemAccentColor());
    EXPECT_EQ(dark->theme()->accentColor(), AppTheme::systemAccentColor());
    const auto accent = AppTheme::systemAccentColor();
    // This pins the hue and not an exact colour: blue must exceed twice the larger of the other
    // two channels. With red 0 and green 90, for instance, a blue of 200 passes because it is
    // above 180.
    EXPECT_GT(accent.blue(), 2 * std::max(accent.red(), accent.green()));
}

// Runs a mock of the desktop portal on the session bus and checks that the app takes its colour
// scheme from there at the start, follows later changes, and yields to a stored mode.
TEST(SystemColorSchemeTest, FollowsTheDesktopPortal) {
    // The palette stays light for the whole test, so dark can come from the portal alone.
    const DesktopPalette light(false);
    auto bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "the test runs in a private D-Bus session (KEYRING)";

    QProcess portal;
    portal.setProgram(QStringLiteral("/usr/bin/python3"));
    // The mock starts with scheme 1, which this test expects to mean dark. The template's path is
    // built from an environment variable; if that is unset, the path begins at the file system's
    // root and the mock finds no template.
    portal.setArguments(
        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
         qEnvironmentVariable("VELUMI_SOURCE_DIR") + QStringLiteral("/tests/app/portal_settings.py"),
         QStringLiteral("-p"), QStringLiteral("{\"color-scheme\": 1}")});
    // The mock's error output goes to the test's own, so a failure to start can be seen in the
    // log.
    portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal.start();
    const auto service = QStringLiteral("org.freedesktop.portal.Desktop");
    // Starting the process returns before the mock has claimed its bus name. An app started
    // earlier would find no portal to ask.
    ASSERT_TRUE(waitUntil([&] { return bus.interface()->isServiceRegistered(service).value(); }));

    auto app = makeApp();
    // Before start() the app still shows the light palette although the portal already says dark.
    // This makes the following wait a real transition.
    ASSERT_FALSE(app->isDarkTheme());
    app->start();
    EXPECT_TRUE(waitUntil([&] { return app->isDarkTheme(); })) << "portal says dark";

    // Changes the scheme through the mock's control interface. The parameter is a uint because Qt
    // chooses the D-Bus type from the C++ type, and an int would be sent under another signature.
    // The call blocks until the mock has replied, but the app hears of the change through its
    // event loop, hence the waits after each use.
    const auto setScheme = [&](uint value) {
        auto call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                   QStringLiteral("org.freedesktop.DBus.Mock"),
                                                   QStringLiteral("SetColorScheme"));
        call << value;
        bus.call(call);
    };
    setScheme(2);
    EXPECT_TRUE(waitUntil([&] { return !app->isDarkTheme(); })) << "portal says light";
    setScheme(1);
    EXPECT_TRUE(waitUntil([&] { return app->isDarkTheme(); })) << "portal says dark again";
    // The portal still says dark at this point, and the result is checked at once, without a wait.
    app->setDarkMode(false);
    EXPECT_FALSE(app->isDarkTheme()) << "a stored mode wins over the desktop";

    // The window of a dark desktop comes up dark: it is shown once the portal has answered.
    auto shown = makeApp();
    // Empty until the callback has run, which keeps "not ready yet" apart from "ready, but light".
    std::optional<bool> darkWhenShown;
    Startup::prepareWindow(*shown->windowManager());
    // The callback is registered before run(), so the moment of readiness cannot be missed. It
    // records the theme at that moment; reading it later could not tell a window that came up dark
    // from one that turned dark afterwards.
    shown->windowManager()->waitUntilReadyToShow([&] { darkWhenShown = shown->isDarkTheme(); });
    shown->run();
    ASSERT_TRUE(waitUntil([&] { return darkWhenShown.has_value(); }));
    EXPECT_TRUE(*darkWhenShown);
    EXPECT_TRUE(waitUntil([&] { return shown->windowManager()->window()->isVisible(); }));

    portal.terminate();
    // Waiting for the end of the process keeps the mock from still holding the portal's name when
    // a later test starts.
    portal.waitForFinished();
}

// --- Route table and screens ---------------------------------------------------------------------

TEST(ShellTest, RouteTableAndNavigation) {
    auto app = makeApp();
    app->start();
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    // A QPointer becomes null when its object is deleted, so the deletion can be observed further
    // down without touching freed memory.
    const QPointer<LandingPage> landing = qobject_cast<LandingPage*>(app->currentScreen());
    ASSERT_TRUE(landing);
    // The guard and the pointer answer different questions. After a replace the guard is false at
    // once, while the screen object may live until the event loop has run.
    const ShownGuard landingShown(landing);
    EXPECT_TRUE(landingShown);

    QSignalSpy screenChanged(app.app.get(), &App::currentScreenChanged);
    app->replace(App::Route::Home);
    EXPECT_EQ(screenChanged.count(), 1);
    EXPECT_EQ(app->currentRoute(), App::Route::Home);
    const QPointer<MainPage> main = qobject_cast<MainPage*>(app->currentScreen());
    ASSERT_TRUE(main);
    EXPECT_FALSE(landingShown) << "a replaced screen is no longer shown";
    EXPECT_TRUE(waitUntil([&] { return landing.isNull(); })) << "and is deleted";

    // The app reset: every screen goes, a new login screen comes.
    app->removeAllAndPush(App::Route::Login);
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    auto* secondLanding = qobject_cast<LandingPage*>(app->currentScreen());
    ASSERT_NE(secondLanding, nullptr);
    EXPECT_TRUE(waitUntil([&] { return main.isNull(); }));

    // The route is refused before anything is taken down: the exception leaves the login screen
    // from the step before in place, as the same object.
    EXPECT_THROW(app->replace(App::Route::None), std::invalid_argument);
    EXPECT_EQ(app->currentScreen(), secondLanding) << "a failed navigation changes nothing";
}

TEST(ShellTest, MainPageKeepsItsSelectionAcrossThemeAndLanguage) {
    auto app = makeApp();
    app->start();
    app->replace(App::Route::Home);
    auto* main = qobject_cast<MainPage*>(app->currentScreen());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->selectedIndex(), MainPage::homeIndex);
    auto* home = main->page();
    ASSERT_NE(home, nullptr);
    // The page is recognised by the class name in its meta object, so the test needs no header of
    // the page itself.
    EXPECT_TRUE(home->inherits("HomePage"));
    const ShownGuard homeShown(home);

    main->setSelectedIndex(MainPage::settingsIndex);
    EXPECT_FALSE(homeShown) << "the page left is no longer shown";
    auto* settings = main->page();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->inherits("SettingsPage"));

    app->setDarkMode(true);
    app->theme()->setLocale(QStringLiteral("de"));
    EXPECT_EQ(main->selectedIndex(), MainPage::settingsIndex);
    // The same pointer is expected, not just a page of the same kind. A theme or language change
    // must not rebuild the page, or whatever state it holds would be lost.
    EXPECT_EQ(main->page(), settings);

    // An index without an item is ignored: it neither throws nor clears the selection.
    main->setSelectedIndex(7);
    EXPECT_EQ(main->selectedIndex(), MainPage::settingsIndex) << "no such item";

    // A new guard is needed for the settings page, as the earlier one belongs to the home page and
    // is already false.
    const ShownGuard settingsShown(settings);
    app->replace(App::Route::Login);
    EXPECT_FALSE(settingsShown) << "the page goes with the main window";
}

TEST(MainPageTest, PaneFormFollowsTheWindowWidth) {
    using enum MainPage::PaneDisplayMode;
    // The widths sit on both sides of each limit: 1008 is still Open and 1007 is Compact, 641 is
    // still Compact and 640 is Minimal.
    const std::vector<std::pair<qreal, MainPage::PaneDisplayMode>> cases{
        {1400, Open},   {1008, Open},   {1007, Compact}, {800, Compact},
        {641, Compact}, {640, Minimal}, {600, Minimal}};
    for (const auto& [width, mode] : cases) {
        EXPECT_EQ(MainPage::paneDisplayMode(width), mode) << width;
    }
}

// --- Dialogs and close handling ------------------------------------------------------------------

TEST(ShellTest, DialogsOfTheScreensInBothLanguages) {
    auto app = makeApp(QStringLiteral("en"));
    auto& dialogs = *app->dialogs();

    // Opens the dialog and leaves the answer pending in the task. The button has to be pressed
    // before runTask() asks for the result, because nothing would answer the dialog while
    // runTask() waits.
    auto confirmed = dialogs.askyesno(QStringLiteral("Revoke it?"));
    // Index 1 emphasizes Cancel here, the harmless choice, unlike the close confirmation, where
    // index 0 emphasizes Yes.
    expectDialog(waitForDialog(dialogs), {QStringLiteral("Please confirm"),
                                          QStringLiteral("Revoke it?"),
                                          {QStringLiteral("Confirm"), QStringLiteral("Cancel")},
                                          1});
    press(dialogs, QStringLiteral("Confirm"));
    EXPECT_TRUE(runTask(std::move(confirmed)));

    auto canceled = dialogs.askyesno(QStringLiteral("Revoke it?"));
    press(dialogs, QStringLiteral("Cancel"));
    EXPECT_FALSE(runTask(std::move(canceled)));

    auto dismissed = dialogs.askyesno(QStringLiteral("Revoke it?"));
    // Dismissal is an answer of its own, without a button. For a yes-or-no question it has to
    // count as no.
    waitForDialog(dialogs)->answer(DialogRequest::dismissed);
    EXPECT_FALSE(runTask(std::move(dismissed)));

    auto error = dialogs.showErrorDialog(QStringLiteral("It failed"));
    expectDialog(
        waitForDialog(dialogs),
        {QStringLiteral("Something went wrong"), QStringLiteral("It failed"), {QStringLiteral("Ok")}, 0});
    press(dialogs, QStringLiteral("Ok"));
    runTask(std::move(error));

    auto info = dialogs.showInfoDialog(QStringLiteral("Done"));
    expectDialog(waitForDialog(dialogs),
                 {QStringLiteral("Information"), QStringLiteral("Done"), {QStringLiteral("Ok")}, 0});
    press(dialogs, QStringLiteral("Ok"));
    runTask(std::move(info));

    // The same dialogs object is used from here on: its texts follow the language in effect when a
    // dialog is opened.
    app->theme()->setLocale(QStringLiteral("de"));
    auto german = dialogs.askyesno(QStringLiteral("Widerrufen?"));
    expectDialog(waitForDialog(dialogs), {QStringLiteral("Bitte bestätigen"),
                                          QStringLiteral("Widerrufen?"),
                                          {QStringLiteral("Bestätigen"), QStringLiteral("Abbrechen")},
                                          1});
    press(dialogs, QStringLiteral("Bestätigen"));
    EXPECT_TRUE(runTask(std::move(german)));
    auto germanError = dialogs.showErrorDialog(QStringLiteral("x"));
    // The body is given as {}, so expectDialog() compares just the title and the buttons.
    expectDialog(waitForDialog(dialogs),
                 {QStringLiteral("Etwas lief schief"), {}, {QStringLiteral("Ok")}, 0});
    press(dialogs, QStringLiteral("Ok"));
    auto germanAuth = dialogs.showAuthenticationError(QStringLiteral("x"));
    expectDialog(waitForDialog(dialogs),
                 {QStringLiteral("Authentifizierungsfehler"), {}, {QStringLiteral("Ok")}, 0});
    press(dialogs, QStringLiteral("Ok"));
    // Each dialog above has been answered by a button or dismissed, so an entry left here would
    // mean that an answered dialog stays in the list.
    EXPECT_TRUE(dialogs.openDialogs().isEmpty());
}

TEST(ShellTest, CloseRequestAsksFirstNoChangesNothingYesExitsWithZero) {
    auto app = makeApp();
    app->start();
    app->replace(App::Route::Home);
    auto* main = app->currentScreen();
    // Without this the request would not lead to a question at all, as the next test shows.
    app->windowManager()->setPreventClose(true);

    app->windowManager()->deliverCloseRequest();
    expectDialog(waitForDialog(*app->dialogs()),
                 {QStringLiteral("Confirm close"),
                  QStringLiteral("Are you sure you want to close this window?"),
                  {QStringLiteral("Yes"), QStringLiteral("No")},
                  0});
    EXPECT_EQ(app->dialogs()->openDialogs().size(), 1)
        << "only the main window answers, not the replaced login screen";
    press(*app->dialogs(), QStringLiteral("No"));
    // A condition that is never true makes this a timed run of the event loop. It gives a wrong
    // exit 50 milliseconds to show up; checked at once, the empty list would prove nothing.
    waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(app.exits->empty());
    EXPECT_EQ(app->currentScreen(), main);
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());

    // Two requests in quick succession: two dialogs.
    app->windowManager()->deliverCloseRequest();
    app->windowManager()->deliverCloseRequest();
    // The second argument is the number of open dialogs to wait for. The second request is neither
    // dropped nor merged into the first.
    ASSERT_NE(waitForDialog(*app->dialogs(), 2), nullptr);
    press(*app->dialogs(), QStringLiteral("Yes"));
    EXPECT_TRUE(waitUntil([&] { return !app.exits->empty(); }));
    // The exit codes are recorded in a list instead of ending the test program. One Yes is enough
    // although the other dialog is still open, and it gives exactly one exit.
    EXPECT_EQ(*app.exits, std::vector<int>{0});
}

TEST(ShellTest, CloseRequestOnTheLoginScreenAndWithoutPreventClose) {
    auto app = makeApp();
    app->start();

    // Prevent-close is off until the window is ready: nothing asks.
    app->windowManager()->deliverCloseRequest();
    // As nothing is expected to happen, there is no condition to wait for, so the event loop
    // simply runs for a while.
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(app->dialogs()->openDialogs().isEmpty());

    app->windowManager()->setPreventClose(true);
    app->windowManager()->deliverCloseRequest();
    // The login screen answers the request itself here; no main window has been made in this test.
    ASSERT_NE(waitForDialog(*app->dialogs()), nullptr);
    press(*app->dialogs(), QStringLiteral("Yes"));
    EXPECT_TRUE(waitUntil([&] { return !app.exits->empty(); }));
    EXPECT_EQ(*app.exits, std::vector<int>{0});
}

// --- Start-up ------------------------------------------------------------------------------------

TEST(StartupTest, TitleBarInstanceDoesNothingAtAll) {
    const auto windowsBefore = QGuiApplication::allWindows().size();
    const LogWatch logs;
    // argv needs writable characters, so the arguments live in strings that outlast the call, and
    // the array ends with a null pointer like that of main().
    std::string arg0 = "velumi-desktop";
    std::string arg1 = WebSignInWindow::titleBarInstanceArgument.toStdString();
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    testing::internal::CaptureStdout();
    // Had it gone on, it would have made a second application object and aborted this test program.
    const int status = runVelumiDesktop(2, argv);
    // The capture has to end before the first check, because googletest reports failures on the
    // same standard output and they would be swallowed.
    const auto output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "");
    // The count is compared with the one taken before the call, as windows from elsewhere in the
    // test program may still exist.
    EXPECT_EQ(QGuiApplication::allWindows().size(), windowsBefore);
    // This is the record that a normal start writes exactly once, as a later test checks, so its
    // absence shows that the start-up was not reached.
    EXPECT_TRUE(logs.recordsAfterSettling(QStringLiteral("Starting velumi-desktop")).empty());
}

// Covers the three states of the dark mode key: missing gives no mode, false gives light and true
// gives dark. The language is passed on as stored.
TEST(StartupTest, StoredSettings) {
    struct Case {
        std::optional<bool> darkmode;
        std::optional<QString> locale;
        std::optional<Mode> mode;
    };
    const std::vector<Case> cases{{std::nullopt, std::nullopt, std::nullopt},
                                  {false, QStringLiteral("de"), Mode::light},
                                  {true, QStringLiteral("en"), Mode::dark}};
    for (const auto& c : cases) {
        // Each case gets an empty file of its own, so values written by one cannot reach the next.
        // The directory is declared before the preferences and so outlives them.
        QTemporaryDir directory;
        Preferences preferences(directory.filePath(QStringLiteral("preferences.ini")));
        // The key is written just when the case has a value, because a missing key and a stored
        // false must give different results.
        if (c.darkmode) {
            preferences.setBool(Preferences::darkmode, *c.darkmode);
        }
        if (c.locale) {
            preferences.setString(Preferences::locale, *c.locale);
        }
        const auto stored = Startup::readStoredSettings(preferences);
        EXPECT_EQ(stored.mode, c.mode);
        EXPECT_EQ(stored.language, c.locale);
    }
}

TEST(StartupTest, VersionText) {
    QCoreApplication::setApplicationVersion(QString());
    // Without a version the text keeps its trailing space.
    EXPECT_EQ(Startup::versionText(), QStringLiteral("velumi "));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
    EXPECT_EQ(Startup::versionText(), QStringLiteral("velumi 4.5.6"));
}

// Runs the whole start-up against stored settings that contradict the desktop, then checks what
// the app, the proxy and the window have made of them.
TEST(StartupTest, StartupAppliesThePreferencesAndPreparesTheWindow) {
    const DesktopPalette dark(true);
    Preferences().setBool(Preferences::darkmode, false);
    Preferences().setString(Preferences::locale, QStringLiteral("fr"));
    // The proxy setting lives in two places: the switch is a preference, the configuration is JSON
    // in the secret store. Both are written before the start-up runs.
    Preferences().setBool(Preferences::useProxy, true);
    const ProxyConfig proxy{QStringLiteral("proxy.example.org"), QStringLiteral("3128"), std::nullopt,
                            std::nullopt};
    runTask(SecretStore::write(SecretStoreKeys::proxyConfig, QString::fromStdString(proxy.toJson().dump())));
    // The override is shared by the whole process. It is cleared before the run, so that the one
    // found afterwards can come from this start-up alone.
    ProxiedHttpOverrides::resetForTesting();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.5.6"));
    // Made before the run, since the start message is written during it.
    const LogWatch logs;

    Startup startup;
    runTask(startup.run());
    auto* app = startup.app();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->theme()->mode(), Mode::light);
    EXPECT_FALSE(app->isDarkTheme()) << "\"darkmode\" false gives light on a dark desktop";
    EXPECT_EQ(app->language(), "en") << "\"fr\" gives English";
    EXPECT_EQ(app->versionText(), QStringLiteral("velumi 4.5.6"));
    EXPECT_EQ(app->currentRoute(), App::Route::Login);
    ASSERT_NE(ProxiedHttpOverrides::current(), nullptr) << "the stored proxy is in place";
    EXPECT_EQ(ProxiedHttpOverrides::current()->config(), proxy);

    auto* window = app->windowManager()->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(waitUntil([&] { return window->isVisible(); })) << "shown once the colour scheme is known";
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window->flags().testFlag(Qt::Tool)) << "listed in the taskbar";
    EXPECT_EQ(window->minimumSize(), QSize(600, 600));
    // The size is checked as a lower bound, because the desktop's window manager may make the
    // window larger.
    EXPECT_GE(window->width(), 600);
    EXPECT_GE(window->height(), 600);
    EXPECT_EQ(window->title(), QStringLiteral("velumi"));
    // Checked after the window has become visible, since prevent-close is off until the window is
    // ready.
    EXPECT_TRUE(app->windowManager()->isPreventClose());

    const auto started = logs.records(QStringLiteral("Starting velumi-desktop"), LogLevel::INFO);
    EXPECT_EQ(started.size(), 1u);

    // The override, the secrets and the proxy switch outlive this test's objects, so they are
    // undone here to keep the proxy out of later tests.
    ProxiedHttpOverrides::resetForTesting();
    runTask(SecretStore::removeAll());
    Preferences().setBool(Preferences::useProxy, false);
}

// --- Sign-in window ------------------------------------------------------------------------------

// In a process that has not loaded Qt WebEngine (once loaded, its module stays registered). Without the
// module no window shows at all; with a module folder that holds no web view (a broken installation) the
// window, which shows before its web view is made, closes again. Either way the sign-in ends with the
// StateError that the app shows as a missing dependency.
TEST(WebSignInWindowTest, MissingWebEngineModuleIsAStateError) {
    const struct {
        const char* name;
        bool brokenModule;
        bool windowShows;
    } cases[] = {{"no QtWebEngine module", false, false}, {"a QtWebEngine module without types", true, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // An engine that sees every QML module of the system except QtWebEngine.
        QTemporaryDir imports;
        const QDir qml(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
        for (const auto& entry : qml.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // The modules are linked rather than copied, and leaving out this one entry is what
            // makes the engine's view of the system incomplete.
            if (entry != QLatin1String("QtWebEngine")) {
                QFile::link(qml.filePath(entry), imports.filePath(entry));
            }
        }
        // A qmldir with nothing but the module line lets the import succeed while the module
        // offers no types. The failure then comes later, when the web view is created.
        if (row.brokenModule) {
            ASSERT_TRUE(QDir(imports.path()).mkdir(QStringLiteral("QtWebEngine")));
            QFile qmldir(imports.filePath(QStringLiteral("QtWebEngine/qmldir")));
            ASSERT_TRUE(qmldir.open(QIODevice::WriteOnly));
            qmldir.write("module QtWebEngine\n");
        }
        QQmlEngine withoutWebEngine;
        // This replaces the engine's import paths instead of adding to them; with the default
        // paths still present the real module would be found.
        withoutWebEngine.setImportPathList({imports.path()});
        // The engine is declared before the window that is given it, so it is destroyed after it.
        WebSignInWindow window(withoutWebEngine);
        bool shown = false;
        QObject::connect(&window, &WebSignInWindow::opened, [&shown] { shown = true; });
        try {
            runTask(
                window.authenticate(QUrl(QStringLiteral("https://localhost:1/")), QStringLiteral("velumi")));
            // ADD_FAILURE records the failure without leaving the test, so the checks below and
            // the remaining row still run.
            ADD_FAILURE() << "no error without QtWebEngine";
        } catch (const StateError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("QtWebEngine"))) << error.what();
        }
        EXPECT_EQ(shown, row.windowShows);
        EXPECT_EQ(window.window(), nullptr) << "no window is left";
    }
}

// What reaches the app from the sign-in window's program, with stand-ins for the program's ends that
// the real one shows only when it breaks: no program, an end without an outcome, an outcome after
// other lines. The URL comes back as the program saw it (the service client checks it).
TEST(WebSignInProcessTest, OutcomesOfTheWindowsProgram) {
    QTemporaryDir dir;
    // Writes a small shell program and returns its path. Its first command reads one line, the
    // request, so that the program does not end before the app has written it. EXPECT is used
    // because ASSERT cannot be used in a function that returns a value.
    const auto script = [&](const QString& name, const QByteArray& body) {
        const auto path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nread request\n" + body);
        // The file has to be closed before it is run: its content is flushed, and Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    // Each row fills exactly one of the last three fields, and that field names the way in which
    // the sign-in has to end.
    struct Case {
        QString what;
        QString program;
        QString callback;     // the URL it completes with, or empty
        QString platformCode; // of a PlatformException, or empty
        QString stateError;   // a part of a StateError's message, or empty
    };
    // The rows also fix how ends are told apart. Exit code 3 and a kill after the window has
    // opened both count as canceled, like a closed window. Where two callbacks are printed the
    // first one wins, and its error and foreign state are passed through unchanged.
    const std::vector<Case> cases{
        {QStringLiteral("missing"),
         dir.filePath(QStringLiteral("none")),
         {},
         {},
         QStringLiteral("could not be started")},
        {QStringLiteral("ends without an outcome"),
         script(QStringLiteral("ends"), "exit 3\n"),
         {},
         PlatformException::canceled,
         {}},
        {QStringLiteral("killed"),
         script(QStringLiteral("killed"), "echo '{\"opened\":true}'\nkill -9 $$\n"),
         {},
         PlatformException::canceled,
         {}},
        {QStringLiteral("no browser component"),
         script(QStringLiteral("unavailable"), "echo '{\"unavailable\":\"no QtWebEngine here\"}'\n"),
         {},
         {},
         QStringLiteral("no QtWebEngine here")},
        {QStringLiteral("closed"),
         script(QStringLiteral("closed"), "echo '{\"opened\":true}'\necho '{\"canceled\":true}'\n"),
         {},
         PlatformException::canceled,
         {}},
        {QStringLiteral("callback"),
         script(QStringLiteral("callback"),
                "echo '{\"opened\":true}'\n"
                "echo '{\"callback\":\"velumi://callback?error=x&state=other\"}'\n"
                "echo '{\"callback\":\"velumi://callback?code=second\"}'\n"),
         QStringLiteral("velumi://callback?error=x&state=other"),
         {},
         {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what.toStdString());
        WebSignInProcess window(nullptr, row.program);
        try {
            const auto callback = runTask(window.authenticate(
                QUrl(QStringLiteral("https://localhost:1/authorize")), QStringLiteral("velumi")));
            // A row that expects an exception has an empty callback here, so an unexpected success
            // fails the comparison instead of passing unnoticed.
            EXPECT_EQ(callback.toString(), row.callback);
        } catch (const PlatformException& error) {
            // An unexpected PlatformException is caught here too: the row's code is then empty and
            // does not match.
            EXPECT_EQ(error.code(), row.platformCode) << error.what();
        } catch (const StateError& error) {
            // This check is needed because every string contains the empty one: without it a
            // StateError in a row that expects something else would pass the next line.
            EXPECT_FALSE(row.stateError.isEmpty()) << error.what();
            EXPECT_TRUE(error.message().contains(row.stateError)) << error.what();
        }
        // Holds after each outcome, including a program that never started: nothing counts as open
        // and no process id is kept.
        EXPECT_FALSE(window.isOpen());
        EXPECT_EQ(window.processId(), 0);
    }
}
