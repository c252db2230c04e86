#include "velumi_connect_desktop/subpages/AccountPage.h"

#include "BuildConfig.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/models/AccountDataProvider.h"
#include "velumi_connect_desktop/models/RealmLogoLoader.h"
#include "velumi_connect_desktop/util/FailureKind.h"
#include "velumi_connect_desktop/util/ProxyFaultMessage.h"

#include <QTimer>
#include <stdexcept>

namespace {

// The logo as a data: URL, or an empty URL (logged) when it cannot be had.
QCoro::Task<QUrl> loadLogoOrNothing(QUrl uri) {
    RealmLogoLoader loader(Api::instance().httpClient());
    try {
        auto loading = loader.load(uri);
        co_return co_await std::move(loading);
    } catch (const std::exception& error) {
        MyLogger::warning(QStringLiteral("Could not load the realm logo from %1: %2")
                              .arg(uri.toDisplayString(), QString::fromUtf8(error.what())));
    }
    co_return QUrl();
}

} // namespace

QUrl AccountPage::defaultFallbackLogoUri() {
    return QUrl(QString::fromUtf8(BuildConfig::fallbackLogoUri));
}

AccountPage::AccountPage(App& app, QObject* parent, QUrl fallbackLogoUri)
    : ScreenState(app, parent)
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
    onProviderChanged();
    // Right after the page has been built, as its first drawing shows the state before the fetch.
    QTimer::singleShot(0, this, [this] {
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
    if (const auto error = failureAs<VelumiApiException>(failure)) {
        switch (error->type()) {
        case ExceptionType::authenticationFailure:
            return Notice::SessionExpired;
        case ExceptionType::internetFailure:
            return Notice::NoConnection;
        default:
            break;
        }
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
    return fault ? ::proxyFaultMessage(*fault) : QString();
}

bool AccountPage::isRestricted() const {
    const auto& data = m_provider->realmUserData();
    return data && data->restricted;
}

QString AccountPage::pairwiseId() const {
    std::optional<QString> id;
    try {
        id = Api::instance().getPairwiseID();
    } catch (const FormatError&) {
        // A claim that is not a text: shown as absent.
    }
    return id.value_or(QStringLiteral("null"));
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
    if (shown == Body::Notice && m_provider->caughtException() != m_loggedFailure) {
        // Once for each failure the page shows.
        m_loggedFailure = m_provider->caughtException();
        if (const auto error = failureAs<VelumiApiException>(m_loggedFailure)) {
            MyLogger::info(QStringLiteral("Exception was velumi type: %1, with description %2")
                               .arg(toString(error->type()), error->description()));
        }
    } else if (shown == Body::Data) {
        const auto& logo = m_provider->realmUserData()->logoURI;
        const QUrl uri = logo && !logo->isEmpty() ? QUrl(*logo) : m_fallbackLogoUri;
        if (uri != m_logoUri || m_logoStatus == LogoStatus::Failed) {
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
    m_logoUri = uri;
    setLogo(LogoStatus::Loading, {});

    // The address comes from the service: what the loader refuses gives way to the fallback logo.
    auto realm = loadLogoOrNothing(uri);
    QUrl source = co_await std::move(realm);
    if (!shown || generation != m_logoGeneration) {
        co_return;
    }
    if (source.isEmpty() && uri != m_fallbackLogoUri) {
        auto fallback = loadLogoOrNothing(m_fallbackLogoUri);
        source = co_await std::move(fallback);
        if (!shown || generation != m_logoGeneration) {
            co_return;
        }
    }
    const LogoStatus status = source.isEmpty() ? LogoStatus::Failed : LogoStatus::Ready;
    setLogo(status, std::move(source));
}
