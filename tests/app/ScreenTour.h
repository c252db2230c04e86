#pragma once

// The screens of the app one after the other, for tests that look at each drawn screen the same way
// (contrast, layout): the login screen without a session, then, signed in to the local provisioning
// service with this device's profile "Laptop" and other profiles, the home page with a tile open.

#include "PageViews.h"
#include "ProfileScreensFixture.h"
#include "velumi_connect_desktop/LandingPage.h"
#include "velumi_connect_desktop/Startup.h"

#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace test {

// True for an item of an open popup (a dialog, the navigation overlay).
inline bool inPopup(QQuickItem* item) {
    for (auto* up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem")) {
            return true;
        }
    }
    return false;
}

class ScreenTourTest : public ProfileScreensTest {
protected:
    // The window on the login screen, without a stored session, at `size` (also below the window's
    // minimum, as where nothing enforces it).
    void showLoginScreen(const QString& language, AppTheme::ThemeMode mode, QSize size) {
        runTask(SecretStore::removeAll());
        App::Options options = appOptions(language, mode);
        options.authUri = authUri();
        options.apiUri = apiUri();
        options.exit = [](int) {};
        app.app = std::make_unique<App>(std::move(options));
        Startup::prepareWindow(*app->windowManager());
        app->run();
        window = qobject_cast<QQuickWindow*>(app->windowManager()->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size; }));
        ASSERT_TRUE(waitUntil([&] {
            auto* landing = qobject_cast<LandingPage*>(app->currentScreen());
            return landing && !landing->isRedirecting();
        }));
    }

    // Signs in with the other profiles `others` and "Laptop" as this device's, and shows the home
    // page with the first tile open.
    void showHomePage(const QStringList& others) {
        storeTokens(dev->mintTokens());
        Api::resetForTesting(); // the login screen's restore found no session
        ASSERT_TRUE(initApi());
        for (const auto& name : others) {
            issueProfile(name);
        }
        requestDeviceProfile(QStringLiteral("Laptop"));
        app->replace(App::Route::Home);
        ASSERT_TRUE(waitUntil([&] { return findItem(window, "navigationPane") != nullptr; }));
        main = qobject_cast<MainPage*>(app->currentScreen());
        ASSERT_NE(main, nullptr);
        auto* home = qobject_cast<HomePage*>(main->page());
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(waitForLoad(home));
        ASSERT_TRUE(waitUntil([&] { return findItem(window, "moreInfo") != nullptr; }));
        click(window, findItem(window, "moreInfo"));
    }

    QQuickWindow* window = nullptr;
    MainPage* main = nullptr;
};

} // namespace test
