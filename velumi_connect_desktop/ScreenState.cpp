/*
 * Holds what the screens share: the one-way change from shown to hidden, and the close
 * confirmation, which the window manager's listener starts as a background task.
 */
#include "velumi_connect_desktop/ScreenState.h"

#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"

ScreenState::ScreenState(App& app, QObject* parent)
    : QObject(parent)
    , m_app(&app) {}

void ScreenState::hide() {
    if (m_shown) {
        m_shown = false;
        emit shownChanged();
    }
}

void ScreenState::listenForWindowClose() {
    m_app->windowManager()->addListener(
        this, [this] { runInBackground(onWindowClose(), QStringLiteral("The close confirmation failed")); });
}

QCoro::Task<> ScreenState::onWindowClose() {
    const ShownGuard shown(this);
    if (!m_app->windowManager()->isPreventClose() || !shown) {
        co_return;
    }
    // Copied because the screen can be deleted while the dialog is open, and m_app with it; "Yes"
    // still has to reach the App.
    auto* app = m_app;
    auto confirmation = app->dialogs()->askCloseConfirmation();
    if (co_await std::move(confirmation)) {
        app->exit(0);
    }
}

// Here rather than with the catalogues, which the commands use without the app.
std::shared_ptr<const AppLocalizations> AppLocalizations::of(const ScreenState& context) {
    return context.app()->localizations();
}
