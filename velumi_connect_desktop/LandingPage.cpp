#include "velumi_connect_desktop/LandingPage.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/ExternalBrowserSignIn.h"
#include "platform/PlatformException.h"
#include "platform/StateError.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/src/HttpTransportError.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/SignInFailure.h"
#include "velumi_connect_desktop/util/FailureKind.h"
#include "velumi_connect_desktop/util/KeyringFailure.h"
#include "velumi_connect_desktop/util/ProfileInstallStatus.h"
#include "velumi_connect_desktop/util/ProxyFaultMessage.h"

#include <QClipboard>
#include <QGuiApplication>

LandingPage::LandingPage(App& app, QObject* parent)
    : ScreenState(app, parent) {
    connect(&app.browserSignIn(), &ExternalBrowserSignIn::waitingChanged, this,
            &LandingPage::waitingForBrowserChanged);
}

void LandingPage::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    listenForWindowClose();
    runInBackground(_doRedirect(), QStringLiteral("The restore of the session failed"));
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
    runInBackground(_tryLogin(), QStringLiteral("The sign-in failed"));
}

void LandingPage::loginWithBrowser() {
    runInBackground(_tryLogin(true), QStringLiteral("The sign-in in the web browser failed"));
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
    if (!address.isEmpty()) {
        QGuiApplication::clipboard()->setText(address);
    }
}

QCoro::Task<> LandingPage::_doRedirect() {
    const ShownGuard shown(this);
    std::exception_ptr failure;
    bool restored = false;
    try {
        auto init = Api::instance().init(app()->apiUri(), app()->authUri());
        restored = co_await std::move(init);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown) {
        co_return;
    }
    setRedirecting(false);
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Error in landing page snapshot"), LogLevel::ERROR,
                      StackTrace::current());
        if (isKeyringFailure(failure)) {
            setFailureMessage(keyringFailureMessage());
        } else if (isFailureOf<HttpTransportError>(failure)) {
            // Signing in again would not reach the service either.
            setFailureMessage(
                profileInstallMessage(ProfileInstallStatus::errorNoConnection, proxyFaultOf(failure)));
        }
    } else if (restored) {
        MyLogger::info(QStringLiteral("User is authenticated, redirecting to home page"));
        app()->replace(App::Route::Home);
    }
}

QCoro::Task<> LandingPage::_tryLogin(bool withBrowser) {
    const ShownGuard shown(this);
    auto* const app = this->app();
    setFailureMessage(QString());
    std::exception_ptr failure;
    try {
        // The service client takes the sign-in window when the sign-in starts, before it waits.
        app->setSignInWithBrowser(withBrowser);
        auto signIn = Api::instance().authenticateUser();
        app->setSignInWithBrowser(false);
        co_await std::move(signIn);
        if (shown) {
            app->replace(App::Route::Home);
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }

    // The technical text goes to the log, once; the user gets what happened and what to do.
    const SignInFailureKind kind = signInFailureKindOf(failure);
    bool otherPlatformError = false;
    try {
        std::rethrow_exception(failure);
    } catch (const PlatformException& error) {
        if (kind == SignInFailureKind::canceled) {
            MyLogger::info(QStringLiteral("User canceled the login process"));
        } else {
            MyLogger::log(failure, QStringLiteral("PlatformException during login"), LogLevel::ERROR,
                          StackTrace::current());
            otherPlatformError = kind == SignInFailureKind::other;
        }
    } catch (const StateError&) {
        MyLogger::log(failure, QStringLiteral("StateError during login"), LogLevel::ERROR,
                      StackTrace::current());
    } catch (...) {
        MyLogger::log(failure, QStringLiteral("Error during login"), LogLevel::ERROR, StackTrace::current());
    }
    if (!shown || kind == SignInFailureKind::canceled || otherPlatformError) {
        co_return;
    }
    const QString message = signInFailureMessage(kind, proxyFaultOf(failure));
    if (kind == SignInFailureKind::keyring || kind == SignInFailureKind::noConnection ||
        kind == SignInFailureKind::browserTimedOut) {
        // Below the Login button, where the restore's failures are told too.
        setFailureMessage(message);
        co_return;
    }
    auto dialog = app->dialogs()->showAuthenticationError(message);
    co_await std::move(dialog);
}
