#include "velumi_connect_desktop/subpages/HomePage.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"
#include "velumi_connect_desktop/util/CertificateStart.h"
#include "velumi_connect_desktop/util/FixedWait.h"
#include "velumi_connect_desktop/util/ProxyFaultMessage.h"
#include "velumi_connect_desktop/widgets/ProfileCard.h"
#include "velumi_connect_desktop/widgets/ProfileTile.h"

#include <algorithm>
#include <chrono>

namespace {

HomePage::Failure failureOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const VelumiApiException& exception) {
        switch (exception.type()) {
        case ExceptionType::authenticationFailure:
            return HomePage::Failure::SessionExpired;
        case ExceptionType::internetFailure:
            return HomePage::Failure::NoConnection;
        case ExceptionType::unknownFailure:
        case ExceptionType::clientFailure:
            break;
        }
    } catch (...) {
    }
    return HomePage::Failure::Other;
}

} // namespace

HomePage::HomePage(App& app, DeviceProfileActions& actions, const ConnectionCheckAction& connectionCheck,
                   QObject* parent)
    : ScreenState(app, parent)
    , m_actions(actions)
    , m_connectionCheck(new ConnectionCheckPanel(
          *this, connectionCheck,
          {.reinstall = [this] { return cardFlow(&ProfileCard::reinstall); },
           .requestNew =
               [this] {
                   return cardFlow(m_profileStatus == ProfileStatus::None ? &ProfileCard::installNewProfile
                                                                          : &ProfileCard::requestNew);
               }})) {
    connect(&app, &App::languageChanged, this, &HomePage::refresh);
}

HomePage::~HomePage() = default;

QCoro::Task<> HomePage::cardFlow(QCoro::Task<> (ProfileCard::*flow)()) {
    // While a load runs there is no card: nothing to do.
    if (m_card) {
        auto running = (m_card->*flow)();
        co_await std::move(running);
    }
}

void HomePage::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    runInBackground(load(), QStringLiteral("The load of the home page failed"));
}

void HomePage::hide() {
    discardContent();
    ScreenState::hide();
}

void HomePage::refresh() {
    if (!m_started || !isShown()) {
        return;
    }
    runInBackground(load(), QStringLiteral("The load of the home page failed"));
}

void HomePage::login() {
    if (isShown()) {
        app()->replace(App::Route::Login);
    }
}

QCoro::Task<> HomePage::load() {
    const ShownGuard shown(this);
    const auto number = ++m_loadNumber;
    // The card and the tiles shown stay until the load ends: a connection failure keeps them.
    m_failure.reset();
    m_proxyFault.reset();
    setContent(Content::Loading);

    std::exception_ptr failure;
    QList<Profile> profiles;
    try {
        auto fetch = _fetchProfiles();
        profiles = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!shown || number != m_loadNumber) {
        co_return;
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Failed to fetch profiles"), LogLevel::ERROR,
                      StackTrace::current());
        m_failure = failureOf(failure);
        m_proxyFault = proxyFaultOf(failure);
        if (*m_failure == Failure::NoConnection && m_card) {
            setContent(Content::Loaded);
        } else {
            discardContent();
            setContent(Content::Failed);
        }
        co_return;
    }
    discardContent();
    showProfiles(profiles);
}

QCoro::Task<QList<Profile>> HomePage::_fetchProfiles() {
    const ShownGuard shown(this);
    const auto number = m_loadNumber;
    auto wait = fixedWait();
    co_await std::move(wait);

    auto fetch = Profile::getUserProfiles();
    QList<Profile> profiles = co_await std::move(fetch);
    auto read = Api::instance().getLocalUserPFXProfile();
    std::optional<PFXProfile> localProfile = co_await std::move(read);

    auto status = ProfileStatus::None;
    if (localProfile) {
        std::exception_ptr updateFailure;
        try {
            auto update = localProfile->update();
            co_await std::move(update);
        } catch (...) {
            updateFailure = std::current_exception();
        }
        if (updateFailure) {
            MyLogger::log(updateFailure, QStringLiteral("Error updating installed profile"),
                          LogLevel::WARNING);
        }
        const bool listed = std::any_of(profiles.cbegin(), profiles.cend(), [&](const Profile& profile) {
            return profile.serial == localProfile->serial;
        });
        status = listed ? ProfileStatus::Valid : ProfileStatus::Invalid;
    }
    // "Valid" also needs this computer's part: the eduroam connection of this very profile, and a clock
    // that has reached the certificate's start.
    auto installation = ProfileCard::Installation::Unchecked;
    std::optional<QDateTime> notBefore;
    if (status == ProfileStatus::Valid) {
        // The page (and with it m_actions' reference) may be gone by now.
        if (!shown) {
            co_return profiles;
        }
        auto checking = m_actions.isSetUpHere(*localProfile);
        installation = co_await std::move(checking) ? ProfileCard::Installation::SetUp
                                                    : ProfileCard::Installation::NotSetUp;
        notBefore = startInTheFuture(*localProfile, QDateTime::currentDateTimeUtc());
    }
    if (shown && number == m_loadNumber) {
        m_localProfile = std::move(localProfile);
        m_profileStatus = status;
        m_installation = installation;
        m_notBefore = notBefore;
    }
    co_return profiles;
}

void HomePage::showProfiles(const QList<Profile>& profiles) {
    const QPointer<HomePage> page(this);
    const auto onRefresh = [page] {
        if (page) {
            page->refresh();
        }
    };
    m_card = new ProfileCard(*app(), m_actions, m_profileStatus, m_localProfile, onRefresh, this);
    m_card->setInstallation(m_installation, m_notBefore);
    connect(m_card, &ProfileCard::installFailed, m_connectionCheck, &ConnectionCheckPanel::offer);
    const QString localSerial = m_localProfile ? m_localProfile->serial : QString();
    for (const auto& profile : profiles) {
        if (profile.serial != localSerial) {
            m_tiles.append(new ProfileTile(*app(), m_actions, profile, onRefresh, this));
        }
    }
    setContent(Content::Loaded);
}

void HomePage::discardContent() {
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }
    for (auto* tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
}

void HomePage::setContent(Content content) {
    m_content = content;
    MyLogger::info(QStringLiteral("Called home snapshot builder"));
    emit contentChanged();
}

QList<QObject*> HomePage::tileObjects() const {
    const QList<ProfileTile*> shown = tiles();
    return {shown.cbegin(), shown.cend()};
}

HomePage::InfoSeverity HomePage::infoSeverity() const {
    return m_failure && *m_failure != Failure::Other ? InfoSeverity::Warning : InfoSeverity::Error;
}

QString HomePage::infoTitle() const {
    if (!m_failure) {
        return {};
    }
    return *m_failure == Failure::Other ? tr("Error") : tr("Connection error");
}

QString HomePage::infoText() const {
    if (!m_failure) {
        return {};
    }
    switch (*m_failure) {
    case Failure::SessionExpired:
        return tr("Your session expired please log in again to continue");
    case Failure::NoConnection:
        return connectionFailureMessage(
            m_proxyFault,
            tr("We couldn't reach our server. Please check your internet connection and try again"));
    case Failure::Other:
        break;
    }
    return tr("Something went wrong. Please try again later or try restarting your device");
}
