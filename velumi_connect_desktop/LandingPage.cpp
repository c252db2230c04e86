/*
 * Runs the login screen through two coroutines: redirectFlow, begun once by start(), and
 * loginFlow, begun by either sign-in button. Both await SignInActions, give up when the screen has
 * been hidden or deleted meanwhile, and then go to Home or deal with the failure. The state of a
 * browser sign-in is not kept here but read from the App's ExternalBrowserSignIn.
 */
#include "velumi_connect_desktop/LandingPage.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/ExternalBrowserSignIn.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/KeyringFailure.h"
#include "velumi_connect_desktop/actions/ProfileInstallStatus.h"
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"
#include "velumi_connect_desktop/actions/SignInActions.h"

#include <QClipboard>
#include <QGuiApplication>

LandingPage::LandingPage(App& app, SignInActions& actions, QObject* parent)
    : ScreenState(app, parent)
    , m_actions(actions) {
    // One signal serves three properties, as browserFailed and signInAddress also notify through
    // waitingForBrowserChanged.
    connect(&app.browserSignIn(), &ExternalBrowserSignIn::waitingChanged, this,
            &LandingPage::waitingForBrowserChanged);
}

void LandingPage::start() {
    if (m_started) {
        return;
    }
    // Set before anything runs: a second call would register the close listener again and start
    // another restore.
    m_started = true;
    listenForWindowClose();
    runInBackground(redirectFlow(), QStringLiteral("The restore of the session failed"));
}

void LandingPage::setRedirecting(bool redirecting) {
    if (m_redirecting != redirecting) {
        m_redirecting = redirecting;
        emit redirectingChanged();
    }
}

void LandingPage::setFailureMessage(const QString& message) {
    if (m_failureMessage != message) {
        m_failureMessage = message;
        emit failureMessageChanged();
    }
}

void LandingPage::login() {
    runInBackground(loginFlow(), QStringLiteral("The sign-in failed"));
}

void LandingPage::loginWithBrowser() {
    runInBackground(loginFlow(true), QStringLiteral("The sign-in in the web browser failed"));
}

void LandingPage::cancelBrowserSignIn() {
    app()->browserSignIn().cancel();
}

bool LandingPage::isWaitingForBrowser() const {
    return app()->browserSignIn().isWaiting();
}

bool LandingPage::browserFailed() const {
    return app()->browserSignIn().browserFailed();
}

QString LandingPage::signInAddress() const {
    return app()->browserSignIn().signInAddress();
}

void LandingPage::copySignInAddress() {
    const QString address = signInAddress();
    // With no address to copy, the clipboard keeps what the user had in it.
    if (!address.isEmpty()) {
        QGuiApplication::clipboard()->setText(address);
    }
}

QCoro::Task<> LandingPage::redirectFlow() {
    const ShownGuard shown(this);
    auto* const app = this->app();
    auto restore = m_actions.restore(app->apiUri(), app->authUri());
    const auto result = co_await std::move(restore);
    // This object may be deleted by now, so none of its members may be touched before this test.
    if (!shown) {
        co_return;
    }
    // Comes before the outcome is looked at: m_redirecting starts as true, and the view has no
    // Login button until it is false.
    setRedirecting(false);
    if (result.error) {
        MyLogger::log(result.error, QStringLiteral("Error in landing page snapshot"), LogLevel::ERROR,
                      StackTrace::current());
    }
    switch (result.outcome) {
    case SignInActions::RestoreOutcome::restored:
        MyLogger::info(QStringLiteral("User is authenticated, redirecting to home page"));
        app->replace(App::Route::Home);
        break;
    case SignInActions::RestoreOutcome::keyringFailed:
        setFailureMessage(keyringFailureMessage());
        break;
    case SignInActions::RestoreOutcome::noConnection:
        // Signing in again would not reach the service either.
        setFailureMessage(profileInstallMessage(ProfileInstallStatus::errorNoConnection, result.proxyFault));
        break;
    // Nothing is told on the screen: the Login button appears, and an error, if there was one, is
    // already in the log.
    case SignInActions::RestoreOutcome::signInNeeded:
    case SignInActions::RestoreOutcome::failed:
        break;
    }
}

QCoro::Task<> LandingPage::loginFlow(bool withBrowser) {
    const ShownGuard shown(this);
    auto* const app = this->app();
    // A message left by the restore or an earlier try would otherwise stay on screen during this
    // one.
    setFailureMessage(QString());
    const auto method = withBrowser ? SignInActions::Method::browser : SignInActions::Method::embedded;
    auto signIn = m_actions.signIn(*app, method);
    const auto outcome = co_await std::move(signIn);
    if (!shown) {
        co_return;
    }
    if (outcome.signedIn) {
        app->replace(App::Route::Home);
        co_return;
    }
    // Some outcomes are neither a success nor something to report; the screen then stays as it is,
    // ready for another try.
    if (!outcome.toTell) {
        co_return;
    }
    const SignInFailureKind kind = outcome.failure;
    const QString message = signInFailureMessage(kind, outcome.proxyFault);
    if (kind == SignInFailureKind::keyring || kind == SignInFailureKind::noConnection ||
        kind == SignInFailureKind::browserTimedOut) {
        // Below the Login button, where the restore's failures are told too.
        setFailureMessage(message);
        co_return;
    }
    // The last step: no member is used after this wait, so the guard need not be tested again.
    auto dialog = app->dialogs()->showAuthenticationError(message);
    co_await std::move(dialog);
}
