/*
 * Loads the user's profiles and builds the home page's card and tiles from the result. start(),
 * refresh() and a language change lead to load(), which awaits the home actions and then either
 * replaces the content through showProfiles() or records a failure for the info bar. Card, tiles
 * and failure share one signal, sent by setContent(), so they have to be in place before it is
 * called. The connection check reaches the current card through cardFlow().
 */
#include "velumi_connect_desktop/subpages/HomePage.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/ShownGuard.h"
#include "velumi_connect_desktop/actions/BackgroundTask.h"
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"
#include "velumi_connect_desktop/profilestates/ProfileCard.h"
#include "velumi_connect_desktop/profilestates/ProfileTile.h"

namespace {

HomePage::Failure failureOf(ServiceFailure failure) {
    switch (failure) {
    case ServiceFailure::sessionExpired:
        return HomePage::Failure::SessionExpired;
    case ServiceFailure::noConnection:
        return HomePage::Failure::NoConnection;
    case ServiceFailure::other:
        break;
    }
    return HomePage::Failure::Other;
}

} // namespace

HomePage::HomePage(App& app, HomeActions& home, DeviceProfileActions& actions,
                   const ConnectionCheckAction& connectionCheck, QObject* parent)
    : ScreenState(app, parent)
    , m_home(home)
    , m_actions(actions)
    , m_connectionCheck(new ConnectionCheckPanel(
          *this, connectionCheck,
          {.reinstall = [this] { return cardFlow(&ProfileCard::reinstall); },
           .requestNew =
               [this] {
                   // The status is read when the fix runs, not when the page is built. With None
                   // the card's first installation runs in place of a new request.
                   return cardFlow(m_profileStatus == ProfileStatus::None ? &ProfileCard::installNewProfile
                                                                          : &ProfileCard::requestNew);
               }})) {
    connect(&app, &App::languageChanged, this, &HomePage::refresh);
}

HomePage::~HomePage() = default;

// Completes at once when m_card is null, as before the first successful load. m_card is tested
// directly rather than through card(), so a card kept from an earlier load is still used while a
// new load runs.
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
    // A language change before start() is ignored here, as start() runs its own load later.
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
    // From here card() and tiles() return nothing, although m_card and m_tiles still hold the
    // earlier content.
    setContent(Content::Loading);

    auto loading = m_home.load();
    HomeActions::Outcome outcome = co_await std::move(loading);
    // Only the latest load is bound to the content.
    if (!shown || number != m_loadNumber) {
        // With loads 1 and 2 in flight m_loadNumber is 2, so load 1 drops its outcome, a failure
        // included, whichever of them ends first.
        co_return;
    }
    if (outcome.failure) {
        MyLogger::log(outcome.error, QStringLiteral("Failed to fetch profiles"), LogLevel::ERROR,
                      StackTrace::current());
        m_failure = failureOf(*outcome.failure);
        m_proxyFault = outcome.proxyFault;
        // With a kept card the content goes back to Loaded while m_failure stays set, which makes
        // isNotRefreshed() true. On a first load there is no card, so the same failure ends in
        // Failed.
        if (*m_failure == Failure::NoConnection && m_card) {
            setContent(Content::Loaded);
        } else {
            discardContent();
            setContent(Content::Failed);
        }
        co_return;
    }
    discardContent();
    // A failed load returns above, so the stored profile and its status keep the values of the
    // last successful one.
    m_localProfile = std::move(outcome.content.localProfile);
    m_profileStatus = outcome.content.profileStatus;
    // setUpHere has three states: empty gives Unchecked, true gives SetUp and false gives
    // NotSetUp. Emptiness has to be tested before the value is read.
    m_installation = !outcome.content.setUpHere   ? ProfileCard::Installation::Unchecked
                     : *outcome.content.setUpHere ? ProfileCard::Installation::SetUp
                                                  : ProfileCard::Installation::NotSetUp;
    m_notBefore = outcome.content.notBefore;
    showProfiles(outcome.content.profiles);
}

// Each tile keeps a copy of onRefresh, and a running flow may hold another. The QPointer turns
// such a copy into a no-op once the page is destroyed.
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
        // The local profile already has the card: with local serial A1, a list of A1, B2 and C3
        // gives two tiles.
        if (profile.serial != localSerial) {
            m_tiles.append(new ProfileTile(*app(), m_actions, profile, onRefresh, this));
        }
    }
    // Comes last, so that one signal publishes the card and the full list of tiles together.
    setContent(Content::Loaded);
}

// A refresh can be started from a tile's own callback, so the objects go through deleteLater()
// instead of being deleted on the spot. They are hidden first, because a waiting flow may resume
// before the deletion and must find its tile no longer shown.
void HomePage::discardContent() {
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
        // The QPointer would clear itself just at the actual deletion; resetting it here makes the
        // old card unreachable at once.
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

// The iterator range converts each ProfileTile pointer to a QObject pointer, the element type the
// property exposes.
QList<QObject*> HomePage::tileObjects() const {
    const QList<ProfileTile*> shown = tiles();
    return {shown.cbegin(), shown.cend()};
}

// Error is also the answer when there is no failure, but infoTitle() and infoText() are empty
// then.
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
        // Passes on the proxy fault recorded by load(), if there was one, along with the general
        // text about the connection.
        return connectionFailureMessage(
            m_proxyFault,
            tr("We couldn't reach our server. Please check your internet connection and try again"));
    case Failure::Other:
        break;
    }
    return tr("Something went wrong. Please try again later or try restarting your device");
}
