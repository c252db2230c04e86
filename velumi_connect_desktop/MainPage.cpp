/*
 * Keeps one page object at a time and swaps it when the selection changes. A selection made before
 * start() is only recorded, and start() then shows that page. Hiding the screen hides its page
 * first, so the page's flows end too.
 */
#include "velumi_connect_desktop/MainPage.h"

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/actions/AppActions.h"
#include "velumi_connect_desktop/subpages/AccountPage.h"
#include "velumi_connect_desktop/subpages/HomePage.h"
#include "velumi_connect_desktop/subpages/SettingsPage.h"

MainPage::MainPage(App& app, QObject* parent)
    : ScreenState(app, parent) {}

MainPage::~MainPage() {
    // Goes before the base destructors run; the QPointer is null if the page is already gone.
    delete m_page.data();
}

void MainPage::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    listenForWindowClose();
    showPage(m_selectedIndex);
}

void MainPage::hide() {
    if (m_page) {
        m_page->hide();
    }
    ScreenState::hide();
}

void MainPage::setSelectedIndex(int index) {
    if (index < 0 || index >= pageCount || index == m_selectedIndex) {
        return;
    }
    m_selectedIndex = index;
    emit selectedIndexChanged();
    if (m_started) {
        showPage(index);
    }
}

ScreenState* MainPage::createPage(int index) {
    if (index == homeIndex) {
        return new HomePage(*app(), app()->actions().home, app()->actions().deviceProfiles,
                            app()->actions().connectionCheck, this);
    }
    if (index == accountIndex) {
        return new AccountPage(*app(), app()->actions().account, this);
    }
    return new SettingsPage(*app(), app()->actions().proxySettings, app()->actions().reset,
                            app()->actions().logExport, this);
}

void MainPage::showPage(int index) {
    if (m_page) {
        m_page->hide();
        // Freed only from the event loop, so the old page still exists while pageChanged moves the
        // view to the new one.
        m_page->deleteLater();
    }
    m_page = createPage(index);
    emit pageChanged();
    if (isShown()) {
        m_page->start();
    }
}

MainPage::PaneDisplayMode MainPage::paneDisplayMode(qreal width) {
    // Lower bounds are inclusive: 1008 gives Open, 1007 Compact, 641 Compact and 640 Minimal.
    if (width >= 1008) {
        return PaneDisplayMode::Open;
    }
    if (width >= 641) {
        return PaneDisplayMode::Compact;
    }
    return PaneDisplayMode::Minimal;
}
