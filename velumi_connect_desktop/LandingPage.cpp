#include "velumi_connect_desktop/LandingPage.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/ExternalBrowserSignIn.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/KeyringFailure.h"
#include "velumi_connect_desktop/actions/ProfileInstallStatus.h"
#include "velumi_connect_desktop/actions/SignInActions.h"

LandingPage::LandingPage(App& app, SignInActions& actions, QObject* parent)
    : ScreenState(app, parent)
    , m_actions(actions) {
    connect(&app.browserSignIn(), &ExternalBrowserSignIn::waitingChanged, this,
            &LandingPage::waitingForBrowserChanged);
}

void LandingPage::start() {
    if (m_started) {
        return;
    }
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

QCoro::Task<> LandingPage::redirectFlow() {
    const ShownGuard shown(this);
    auto* const app = this->app();
    auto restore = m_actions.restore(app->apiUri(), app->authUri());
    const auto result = co_await std::move(restore);
    if (!shown) {
        co_return;
    }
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
        setFailureMessage(profileInstallMessage(ProfileInstallStatus::errorNoConnection));
        break;
    case SignInActions::RestoreOutcome::signInNeeded:
    case SignInActions::RestoreOutcome::failed:
        break;
    }
}

QCoro::Task<> LandingPage::loginFlow(bool withBrowser) {
    const ShownGuard shown(this);
    auto* const app = this->app();
    setFailureMessage(QString());
    const auto method = withBrowser ? SignInActions::Method::browser : SignInActions::Method::embedded;
    auto signIn = m_actions.signIn(*app, method);
    const auto outcome = co_await std::move(signIn);
    if (!shown) {
        co_return;
    }
    using Kind = SignInActions::SignInOutcome::Kind;
    QString dialogBody;
    switch (outcome.kind) {
    case Kind::signedIn:
        app->replace(App::Route::Home);
        co_return;
    case Kind::canceled:
    case Kind::windowFailed:
        co_return;
    case Kind::keyringFailed:
        setFailureMessage(keyringFailureMessage());
        co_return;
    case Kind::componentMissing:
        dialogBody = tr("We were unable to start the authentication process because a dependency is missing. "
                        "Please make sure all dependencies are installed during the installation or install "
                        "them manually");
        break;
    case Kind::failed:
        dialogBody = outcome.failureText;
        break;
    }
    auto dialog = app->dialogs()->showAuthenticationError(dialogBody);
    co_await std::move(dialog);
}
