/*
 * Turns the state of the shared AccountDataProvider into what the account page shows, and loads
 * the matching logo. body() is worked out from the provider on each call, and notice() and
 * proxyFaultMessage() build on it, so the three agree. The provider's changed signal leads to
 * onProviderChanged(), which tells the view and then logs a new failure or starts loadLogo(). The
 * logo has its own state and signal, and a generation counter lets a newer load overrule an older
 * one.
 */
#include "velumi_connect_desktop/subpages/AccountPage.h"

#include "BuildConfig.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/AccountActions.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"
#include "velumi_connect_desktop/actions/ServiceFailure.h"
#include "velumi_connect_desktop/models/AccountDataProvider.h"

#include <QTimer>
#include <stdexcept>

QUrl AccountPage::defaultFallbackLogoUri() {
    return QUrl(QString::fromUtf8(BuildConfig::fallbackLogoUri));
}

AccountPage::AccountPage(App& app, AccountActions& actions, QObject* parent, QUrl fallbackLogoUri)
    : ScreenState(app, parent)
    , m_actions(actions)
    , m_provider(app.accountDataProvider())
    , m_fallbackLogoUri(std::move(fallbackLogoUri)) {
    connect(m_provider, &AccountDataProvider::changed, this, &AccountPage::onProviderChanged);
    connect(&app, &App::languageChanged, this, &AccountPage::changed);
}

void AccountPage::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // Takes up what the provider already holds, so an earlier result is shown without waiting for
    // its next signal.
    onProviderChanged();
    // Right after the page has been built, as its first drawing shows the state before the fetch.
    QTimer::singleShot(0, this, [this] {
        // The page may have been hidden since start() was called. If it is destroyed instead, the
        // context object passed to the timer cancels the call.
        if (isShown()) {
            runInBackground(m_provider->fetchRealmUserData(), QStringLiteral("Failed to fetch user data"));
        }
    });
}

void AccountPage::refresh() {
    runInBackground(m_provider->fetchRealmUserData(), QStringLiteral("Failed to fetch user data"));
}

void AccountPage::login() {
    if (isShown()) {
        app()->replace(App::Route::Login);
    }
}

AccountPage::Body AccountPage::body() const {
    // Loading is tested first, so a running fetch shows placeholders even if the provider still
    // holds an earlier result.
    if (m_provider->isLoading()) {
        return Body::Loading;
    }
    if (m_provider->hasException()) {
        return Body::Notice;
    }
    // Neither loading nor failed means a fetch has ended with data.
    return m_provider->realmUserData() ? Body::Data : Body::Loading;
}

AccountPage::Notice AccountPage::noticeFor(const std::exception_ptr& failure) {
    switch (serviceFailureOf(failure)) {
    case ServiceFailure::sessionExpired:
        return Notice::SessionExpired;
    case ServiceFailure::noConnection:
        return Notice::NoConnection;
    case ServiceFailure::other:
        break;
    }
    return Notice::Error;
}

AccountPage::Notice AccountPage::notice() const {
    return body() == Body::Notice ? noticeFor(m_provider->caughtException()) : Notice::None;
}

QString AccountPage::proxyFaultMessage() const {
    if (notice() != Notice::NoConnection) {
        return {};
    }
    const auto fault = proxyFaultOf(m_provider->caughtException());
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    return fault ? ::proxyFaultMessage(*fault) : QString();
}

bool AccountPage::isRestricted() const {
    const auto& data = m_provider->realmUserData();
    return data && data->restricted;
}

QString AccountPage::pairwiseId() const {
    return m_actions.pairwiseId().value_or(QStringLiteral("null"));
}

qint64 AccountPage::profileCount() const {
    const auto& data = m_provider->realmUserData();
    return data ? data->profileCount : 0;
}

qint64 AccountPage::maxProfiles() const {
    const auto& data = m_provider->realmUserData();
    return data ? data->maxProfiles : 0;
}

void AccountPage::onProviderChanged() {
    if (!isShown()) {
        return;
    }
    emit changed();
    const Body shown = body();
    // Two exception_ptr values are equal when they refer to the same exception object, whatever
    // its message. Repeated signals for one failure therefore log once, while a later fetch that
    // fails with a new exception logs again.
    if (shown == Body::Notice && m_provider->caughtException() != m_loggedFailure) {
        // Once for each failure the page shows.
        m_loggedFailure = m_provider->caughtException();
        if (const auto note = AccountActions::serviceFailureNote(m_loggedFailure)) {
            MyLogger::info(*note);
        }
    } else if (shown == Body::Data) {
        const auto& logo = m_provider->realmUserData()->logoURI;
        const QUrl uri = logo && !logo->isEmpty() ? QUrl(*logo) : m_fallbackLogoUri;
        // A signal that repeats the current address starts nothing while the logo is loading or
        // ready. After Failed, the same address is tried again.
        if (uri != m_logoUri || m_logoStatus == LogoStatus::Failed) {
            // The returned task is dropped: a QCoro task starts at once and runs on without its
            // handle.
            loadLogo(uri);
        }
    }
}

void AccountPage::setLogo(LogoStatus status, QUrl source) {
    m_logoStatus = status;
    m_logoSource = std::move(source);
    emit logoChanged();
}

QCoro::Task<> AccountPage::loadLogo(QUrl uri) {
    const ShownGuard shown(this);
    const quint64 generation = ++m_logoGeneration;
    // Stays the requested address even if the fallback image ends up being shown, so the
    // comparison in onProviderChanged() does not start a reload at the next signal.
    m_logoUri = uri;
    setLogo(LogoStatus::Loading, {});

    // The address comes from the service: what the loader refuses gives way to the fallback logo.
    auto realm = m_actions.loadLogo(uri);
    QUrl source = co_await std::move(realm);
    // If load 1 is still waiting when load 2 starts, the counter is 2, so load 1 returns here and
    // leaves the newer logo alone. The guard is tested before the member is read.
    if (!shown || generation != m_logoGeneration) {
        co_return;
    }
    // If the fallback itself was requested and refused, trying the same address a second time is
    // skipped.
    if (source.isEmpty() && uri != m_fallbackLogoUri) {
        auto fallback = m_actions.loadLogo(m_fallbackLogoUri);
        source = co_await std::move(fallback);
        if (!shown || generation != m_logoGeneration) {
            co_return;
        }
    }
    // Worked out before the call, because source is moved there and the order in which arguments
    // are evaluated is not fixed.
    const LogoStatus status = source.isEmpty() ? LogoStatus::Failed : LogoStatus::Ready;
    setLogo(status, std::move(source));
}
