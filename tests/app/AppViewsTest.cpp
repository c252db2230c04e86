// The screens drawn by their QML views offscreen, in English and German: the texts the screens show,
// the window's caption buttons and close request, the navigation pane, and an accessible name on every
// control.

#include "AppTestSupport.h"
#include "RunTask.h"
#include "platform/Preferences.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/MainPage.h"
#include "velumi_connect_desktop/Startup.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using test::makeApp;
using test::press;
using test::waitForDialog;
using test::waitUntil;

namespace {

// Visits an item before its children, so lists built from it are in tree order with parents first.
void forEachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
    visit(item);
    for (auto* child : item->childItems()) {
        forEachItem(child, visit);
    }
}

// The window's items, the popups' ones included (they live in the overlay under the root item).
std::vector<QQuickItem*> allItems(QQuickWindow* window) {
    std::vector<QQuickItem*> items;
    auto* root = window->contentItem();
    // The climb from the content item to the topmost parent is what brings the overlay into reach;
    // a search from the content item alone would miss open dialogs.
    while (root->parentItem()) {
        root = root->parentItem();
    }
    forEachItem(root, [&](QQuickItem* item) { items.push_back(item); });
    return items;
}

std::vector<QQuickItem*> visibleItems(QQuickWindow* window) {
    std::vector<QQuickItem*> items;
    for (auto* item : allItems(window)) {
        // isVisible() already includes hidden parents, while opacity() is the item's own value
        // only.
        if (item->isVisible() && item->opacity() > 0) {
            items.push_back(item);
        }
    }
    return items;
}

// Searches visible items only, so null means missing or hidden. The tests rely on this both to
// wait for a view and to check that something has gone.
QQuickItem* findItem(QQuickWindow* window, const QString& objectName) {
    for (auto* item : visibleItems(window)) {
        if (item->objectName() == objectName) {
            return item;
        }
    }
    return nullptr;
}

QString textOf(QQuickWindow* window, const QString& objectName) {
    auto* item = findItem(window, objectName);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

// The texts of every visible item that has one.
QStringList visibleTexts(QQuickWindow* window) {
    QStringList texts;
    for (auto* item : visibleItems(window)) {
        // An item without a text property gives an invalid QVariant and is skipped, as are empty
        // texts.
        const auto text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty()) {
            texts << text.toString();
        }
    }
    return texts;
}

// The visible controls a user can operate (buttons, switches, pane items) without an accessible name.
QStringList controlsWithoutAccessibleName(QQuickWindow* window) {
    QStringList unnamed;
    for (auto* item : visibleItems(window)) {
        // These Qt Quick classes have no public headers, so they are matched by class name.
        // inherits() accepts derived classes as well: a Button or a Switch is found through
        // QQuickAbstractButton.
        static const std::array operable{"QQuickAbstractButton", "QQuickProgressBar", "QQuickTextInput",
                                         "QQuickTextEdit",       "QQuickComboBox",    "QQuickSlider"};
        if (std::none_of(operable.begin(), operable.end(),
                         [&](const char* type) { return item->inherits(type); })) {
            continue;
        }
        auto* accessible = QAccessible::queryAccessibleInterface(item);
        if (!accessible) {
            continue; // left out of the accessibility tree, like the text inside a drop-down
        }
        // (Qt 6.4 drops the name of an item with "Accessible.passwordEdit: true"; a TextField with
        // echoMode TextInput.Password is a password field without it.)
        if (accessible->text(QAccessible::Name).isEmpty()) {
            // Object name and class identify the control in the failure message when the list is
            // compared with an empty one.
            unnamed << QStringLiteral("%1 (%2)").arg(item->objectName(),
                                                     QString::fromUtf8(item->metaObject()->className()));
        }
    }
    return unnamed;
}

// Clicks the middle of an item.
void click(QQuickWindow* window, QQuickItem* item) {
    // An item that was not found is reported here and never dereferenced. The assertion leaves
    // only this function, so the calling test continues.
    ASSERT_NE(item, nullptr);
    const auto centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

class ViewsTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        // The language is the test's parameter and the mode is fixed to light, so the tests do not
        // depend on the system's settings and the dark mode toggle starts unchecked.
        m_app = makeApp(GetParam(), AppTheme::ThemeMode::light);
        auto* windowManager = m_app->windowManager();
        // The window is prepared before run(), in the order in which this fixture starts the app;
        // the window pointer is fetched only afterwards.
        Startup::prepareWindow(*windowManager);
        m_app->run();
        window = qobject_cast<QQuickWindow*>(windowManager->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Until the redirect attempt ends, the login screen still shows its progress bar and is
        // not in the state the tests describe.
        ASSERT_TRUE(waitUntil([&] {
            auto* landing = qobject_cast<LandingPage*>(m_app->currentScreen());
            return landing && !landing->isRedirecting();
        }));
        // Gives the view a moment to follow the state that was just reached.
        QTest::qWait(50);
    }

    bool german() const { return GetParam() == QLatin1String("de"); }
    QString tr(const char* english, const char* deutsch) const {
        // The German literals contain letters outside ASCII, such as the ß in "schließen", so they
        // are decoded as UTF-8.
        return QString::fromUtf8(german() ? deutsch : english);
    }

    App* app() const { return m_app.app.get(); }

    // Goes to the main window's screen and waits until its view shows: the window builds the next
    // screen's view in the background and keeps the login screen until it is ready.
    void showHome() {
        app()->replace(App::Route::Home);
        // findItem() sees visible items only, so this waits until the pane is on show and not
        // merely created.
        ASSERT_TRUE(waitUntil([&] { return findItem(window, "navigationPane") != nullptr; }));
    }

    test::AppUnderTest m_app;
    // Not owned here: it is taken from the app's window manager in SetUp().
    QQuickWindow* window = nullptr;
};

} // namespace

TEST_P(ViewsTest, LoginScreenTexts) {
    EXPECT_EQ(textOf(window, "prompt"),
              tr("Please authenticate to continue", "Bitte authentifizieren um velumi zu nutzen"));
    EXPECT_EQ(textOf(window, "loginButton"), tr("Login", "Anmelden"));
    EXPECT_EQ(textOf(window, "versionText"), QStringLiteral("velumi 1.2.3"));
    EXPECT_EQ(textOf(window, "darkModeToggle"), QStringLiteral("Dark mode"));
    EXPECT_EQ(findItem(window, "restoreProgress"), nullptr) << "the progress bar goes when the restore ends";
    auto* logo = findItem(window, "logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->property("status").toInt(), 1) << "the logo image loads (Image.Ready)";
    // The logo takes half the window's height. The tolerance of 1 absorbs rounding: for a height
    // of 601 the half is 300.5.
    EXPECT_NEAR(logo->height(), window->height() / 2.0, 1.0);
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());
}

TEST_P(ViewsTest, MainWindowTextsAndPane) {
    showHome();
    EXPECT_EQ(textOf(window, "paneItem0"), QStringLiteral("Home"));
    EXPECT_EQ(textOf(window, "paneItem1"), tr("My Account", "Mein Account"));
    EXPECT_EQ(textOf(window, "paneItem2"), tr("Settings", "Einstellungen"));
    EXPECT_NE(findItem(window, "paneSeparator"), nullptr);
    EXPECT_EQ(textOf(window, "pageTitle"), QStringLiteral("Home"));
    EXPECT_EQ(textOf(window, "versionText"), QStringLiteral("velumi 1.2.3"));
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());

    // Choosing an item shows its page; narrowing the window changes the pane, not the page.
    click(window, findItem(window, "paneItem2"));
    auto* main = qobject_cast<MainPage*>(app()->currentScreen());
    ASSERT_NE(main, nullptr);
    // The selection changes with the click, whereas the page's title follows in the view and is
    // waited for.
    EXPECT_EQ(main->selectedIndex(), MainPage::settingsIndex);
    EXPECT_TRUE(waitUntil([&] { return textOf(window, "pageTitle") == tr("Settings", "Einstellungen"); }));

    // The same item is watched through both resizes, so the pane has to change its mode and not be
    // replaced by another.
    auto* pane = findItem(window, "navigationPane");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->property("mode").toInt(), int(MainPage::PaneDisplayMode::Open));
    // Two steps down: at the initial width the pane is Open, at 800 it becomes Compact and at 620
    // Minimal.
    window->resize(800, 650);
    EXPECT_TRUE(
        waitUntil([&] { return pane->property("mode").toInt() == int(MainPage::PaneDisplayMode::Compact); }));
    window->resize(620, 650);
    EXPECT_TRUE(
        waitUntil([&] { return pane->property("mode").toInt() == int(MainPage::PaneDisplayMode::Minimal); }));
    EXPECT_EQ(main->selectedIndex(), MainPage::settingsIndex);
    EXPECT_EQ(textOf(window, "pageTitle"), tr("Settings", "Einstellungen"));
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());
}

TEST_P(ViewsTest, CloseRequestOfTheWindowOpensTheDrawnConfirmation) {
    showHome();
    click(window, findItem(window, "closeButton"));
    ASSERT_NE(waitForDialog(*app()->dialogs()), nullptr);
    // Time for the dialog to be drawn, and for the window to disappear if the close request had
    // not been held back.
    QTest::qWait(300);
    EXPECT_TRUE(window->isVisible()) << "prevent-close keeps the window open";
    const auto texts = visibleTexts(window);
    EXPECT_TRUE(texts.contains(tr("Confirm close", "Anwendung schließen"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(
        tr("Are you sure you want to close this window?", "Möchten Sie die Anwendung schließen?")));
    EXPECT_EQ(controlsWithoutAccessibleName(window), QStringList());

    // "No" in the drawn dialog: nothing else happens.
    QQuickItem* no = nullptr;
    // The dialog's buttons share one object name, so the text decides. Without a match the pointer
    // stays null and click() reports it.
    for (auto* item : visibleItems(window)) {
        if (item->objectName() == "dialogButton" && item->property("text").toString() == tr("No", "Nein")) {
            no = item;
        }
    }
    click(window, no);
    EXPECT_TRUE(waitUntil([&] { return app()->dialogs()->openDialogs().isEmpty(); }));
    // The exit callback only records, so an empty list proves that the program was not told to
    // end.
    EXPECT_TRUE(m_app.exits->empty());
    EXPECT_EQ(app()->currentRoute(), App::Route::Home);

    // The desktop's own close command goes the same way; "Yes" ends the program with status 0.
    window->close();
    // Waiting for one dialog is enough, because the first was seen to close above.
    ASSERT_NE(waitForDialog(*app()->dialogs()), nullptr);
    EXPECT_TRUE(window->isVisible());
    // Answers through the dialog object and not with the mouse; the mouse path was covered with
    // "No".
    press(*app()->dialogs(), tr("Yes", "Ja"));
    EXPECT_TRUE(waitUntil([&] { return !m_app.exits->empty(); }));
    // Compares the whole list, so a second exit call would fail as well as a status other than 0.
    EXPECT_EQ(*m_app.exits, std::vector<int>{0});
}

TEST_P(ViewsTest, CaptionButtonsAndDarkModeToggle) {
    EXPECT_EQ(textOf(window, "maximizeButton"), tr("Maximize", "Maximieren"));
    click(window, findItem(window, "maximizeButton"));
    // Maximizing goes through the window system and takes effect later, so the state is waited for
    // before the button's new text is read.
    EXPECT_TRUE(waitUntil([&] { return app()->windowManager()->isMaximized(); }));
    EXPECT_EQ(textOf(window, "maximizeButton"), tr("Restore", "Wiederherstellen"));
    click(window, findItem(window, "maximizeButton"));
    EXPECT_TRUE(waitUntil([&] { return !app()->windowManager()->isMaximized(); }));
    EXPECT_EQ(textOf(window, "maximizeButton"), tr("Maximize", "Maximieren"));

    auto* toggle = findItem(window, "darkModeToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->property("checked").toBool());
    click(window, toggle);
    EXPECT_TRUE(waitUntil([&] { return app()->isDarkTheme(); }));
    // Read through a fresh Preferences object, which shows that the click stored the choice and
    // did not only change the theme.
    EXPECT_EQ(Preferences().getBool(Preferences::darkmode), true);

    // The other screen's toggle shows the new state.
    showHome();
    // Searched for again, because the home screen has a toggle of its own and the earlier pointer
    // belongs to the login screen.
    EXPECT_TRUE(findItem(window, "darkModeToggle")->property("checked").toBool());
    click(window, findItem(window, "darkModeToggle"));
    EXPECT_TRUE(waitUntil([&] { return !app()->isDarkTheme(); }));
    EXPECT_FALSE(findItem(window, "darkModeToggle")->property("checked").toBool());
    EXPECT_EQ(Preferences().getBool(Preferences::darkmode), false);
}

TEST_P(ViewsTest, LanguageSwitchesWithoutRestart) {
    showHome();
    // Each run switches to the other language, so the two parameters cover both directions. tr()
    // and german() keep to the starting language and cannot be used for the texts after the
    // switch.
    const auto other = german() ? QStringLiteral("en") : QStringLiteral("de");
    app()->theme()->setLocale(other);
    const bool nowGerman = other == QLatin1String("de");
    EXPECT_TRUE(waitUntil([&] {
        return textOf(window, "paneItem2") ==
               (nowGerman ? QStringLiteral("Einstellungen") : QStringLiteral("Settings"));
    }));
    EXPECT_EQ(textOf(window, "paneItem1"),
              nowGerman ? QStringLiteral("Mein Account") : QStringLiteral("My Account"));
}

QString focusedName(QQuickWindow* window) {
    auto* item = window->activeFocusItem();
    auto* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Presses Tab until the control of that accessible name has the focus; false after a round without it.
bool tabTo(QQuickWindow* window, const QString& name) {
    for (int step = 0; step < 40 && focusedName(window) != name; ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::qWait(20);
    }
    return focusedName(window) == name;
}

// The navigation overlay of a narrow window, with the keyboard: Space on the menu button opens it with
// the focus on the selected page's item, Tab and the arrow keys stay among its items, Enter opens a page
// and closes it, Escape closes it; both give the focus back to the menu button. Then the window is made
// far smaller than its minimum (nothing enforces it without a window manager) after a language switch,
// the sequence that once crashed in the overlay's layout.
TEST_P(ViewsTest, NavigationOverlayByKeyboardThenLanguageSwitchAndResizeBelowTheMinimum) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->resize(620, 600);
    showHome();
    auto* pane = findItem(window, "navigationPane");
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return pane->property("mode").toInt() == int(MainPage::PaneDisplayMode::Minimal); }));
    const auto menu = tr("Open navigation", "Navigation öffnen");
    const auto settings = tr("Settings", "Einstellungen");
    ASSERT_TRUE(tabTo(window, menu));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return focusedName(window) == QStringLiteral("Home"); }));

    QStringList round;
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::qWait(20);
        round << focusedName(window);
    }
    EXPECT_EQ(round, (QStringList{tr("My Account", "Mein Account"), settings, QStringLiteral("Home"),
                                  tr("My Account", "Mein Account")}))
        << "Tab stays in the overlay";
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(window), QStringLiteral("Home"));
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(focusedName(window), settings) << "the arrow keys go round";

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return focusedName(window) == menu; })) << focusedName(window).toStdString();
    auto* main = qobject_cast<MainPage*>(app()->currentScreen());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->selectedIndex(), MainPage::homeIndex) << "Escape opens nothing";

    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return focusedName(window) == QStringLiteral("Home"); }));
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return main->selectedIndex() == MainPage::settingsIndex; }));
    EXPECT_TRUE(waitUntil([&] { return focusedName(window) == menu; }));

    // The settings page's drop-down, from the keyboard: Deutsch is above English.
    ASSERT_TRUE(tabTo(window, tr("Language: English", "Sprache: Deutsch")));
    QTest::keyClick(window, german() ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] { return app()->theme()->locale() == (german() ? "en" : "de"); }));
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return main->selectedIndex() == MainPage::homeIndex; }));
    window->resize(400, 300);
    EXPECT_TRUE(waitUntil([&] { return window->width() == 400; }));
    QTest::qWait(200);
    EXPECT_EQ(textOf(window, "pageTitle"), QStringLiteral("Home"));
}

// The close question from the keyboard: Ctrl+Q asks it as the close button does, with the focus on its
// emphasised button; Tab goes round its buttons, Escape dismisses it, Enter presses the focused one.
TEST_P(ViewsTest, CloseQuestionByKeyboard) {
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(waitUntil([&] { return focusedName(window) == tr("Login", "Anmelden"); }))
        << "the login screen starts on Login";
    const auto yes = tr("Yes", "Ja");
    const auto no = tr("No", "Nein");
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_NE(waitForDialog(*app()->dialogs()), nullptr);
    EXPECT_TRUE(waitUntil([&] { return focusedName(window) == yes; })) << focusedName(window).toStdString();
    QStringList round;
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(window, Qt::Key_Tab);
        QTest::qWait(20);
        round << focusedName(window);
    }
    EXPECT_EQ(round, (QStringList{no, yes, no}));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return app()->dialogs()->openDialogs().isEmpty(); }));
    EXPECT_TRUE(m_app.exits->empty());
    EXPECT_TRUE(waitUntil([&] { return focusedName(window) == tr("Login", "Anmelden"); }))
        << "the focus goes back where it was";

    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_NE(waitForDialog(*app()->dialogs()), nullptr);
    ASSERT_TRUE(waitUntil([&] { return focusedName(window) == yes; }));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !m_app.exits->empty(); }));
    EXPECT_EQ(*m_app.exits, std::vector<int>{0});
}

// The generator puts the language into the test's name, as in
// Languages/ViewsTest.LoginScreenTexts/de.
INSTANTIATE_TEST_SUITE_P(Languages, ViewsTest, ::testing::Values(QStringLiteral("en"), QStringLiteral("de")),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(SkeletonTest, RoundedFaintBoxWithAHighlightSweepingEveryOneAndAHalfSeconds) {
    App::Options options;
    options.actions = test::programActions();
    App app(std::move(options));
    app.run();
    QQmlComponent component(app.engine());
    component.setData("import Velumi.App\nSkeleton { width: 300; height: 185 }", QUrl());
    std::unique_ptr<QObject> skeleton(component.create());
    ASSERT_NE(skeleton, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(skeleton->property("radius").toReal(), 16.0);
    EXPECT_EQ(skeleton->property("height").toReal(), 185.0);
    const auto base = skeleton->property("baseColor").value<QColor>();
    EXPECT_EQ(base.rgb() & 0xffffff, 0u) << "black";
    EXPECT_NEAR(base.alphaF(), 0.04, 0.005);
    const auto highlight = skeleton->property("highlightColor").value<QColor>();
    EXPECT_EQ(highlight.rgb() & 0xffffff, 0xffffffu) << "white";
    EXPECT_NEAR(highlight.alphaF(), 0.4, 0.005);

    // The band moves left to right and starts again every 1.5 s.
    QElapsedTimer clock;
    clock.start();
    double previous = skeleton->property("sweep").toDouble();
    bool movedRight = false;
    std::vector<qint64> restarts;
    while (clock.elapsed() < 5000 && restarts.size() < 2) {
        QTest::qWait(10);
        const double now = skeleton->property("sweep").toDouble();
        movedRight = movedRight || now > previous;
        if (now < previous - 0.5) {
            restarts.push_back(clock.elapsed());
        }
        previous = now;
    }
    EXPECT_TRUE(movedRight);
    ASSERT_EQ(restarts.size(), 2u) << "the sweep starts again without end";
    EXPECT_NEAR(static_cast<double>(restarts[1] - restarts[0]), 1500.0, 250.0);
}
