#include "velumi_connect_desktop/SingleInstance.h"

#include "my_logger/models/LogThrottle.h"
#include "my_logger/models/MyLogger.h"
#include "platform/RunOnPool.h"
#include "velumi_connect_desktop/HandOverUrl.h"
#include "velumi_connect_desktop/ProcessExecutable.h"

#include <QCoroFuture>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#include <cstdio>
#include <unistd.h>

namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
// The running instance answers at once; a frozen one must not keep a start waiting for long.
constexpr int handOverTimeoutMs = 10000;

// Development builds hand over to any program of their own build folder (the tests stand in for the
// running instance or the later start); a release build only to its own executable.
#ifdef VELUMI_HAND_OVER_TEST_PROGRAMS
const QString testProgramsDir = QStringLiteral(VELUMI_HAND_OVER_TEST_PROGRAMS);
#else
const QString testProgramsDir;
#endif

void say(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    // Without the flush the line could stay in the buffer when the output is a pipe.
    std::fflush(stdout);
}

} // namespace

// The object on the bus: org.freedesktop.Application, forwarded to the SingleInstance's signals.
class ApplicationAdaptor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(SingleInstance& instance)
        : QObject(&instance)
        , m_instance(instance) {}

public slots:
    // Every call here may come from any program of the user's session, as often as it likes: each is
    // logged at most once a minute, never with what it carries.
    Q_SCRIPTABLE void Activate(const QVariantMap& /*platformData*/) {
        m_log.info(QStringLiteral("Another start of velumi-desktop asks for the window"));
        emit m_instance.activationRequested();
    }
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& /*platformData*/) {
        const auto url = handedOverUrl(uris);
        if (!url) {
            m_log.warning(QStringLiteral("A hand-over without a URL, or with one longer than %1 bytes, was "
                                         "refused")
                              .arg(maxHandOverUrlBytes));
            return;
        }
        if (uris.size() > 1) {
            m_log.warning(QStringLiteral("A hand-over of more than one URL: only the first is looked at"));
        }
        m_log.info(QStringLiteral("Another start of velumi-desktop hands over a URL"));
        emit m_instance.urlReceived(*url);
    }
    Q_SCRIPTABLE void ActivateAction(const QString& /*name*/, const QVariantList& /*parameter*/,
                                     const QVariantMap& /*platformData*/) {
        m_log.warning(QStringLiteral("An unknown desktop action was requested: ignored"));
    }

private:
    SingleInstance& m_instance;
    LogThrottle m_log;
};

// The application ID "org.example.App" gives the path "/org/example/App".
QString SingleInstance::objectPath(const QString& appId) {
    return QLatin1Char('/') + QString(appId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

SingleInstance::SingleInstance(QString appId, std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent)
    , m_appId(std::move(appId))
    , m_bus(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    // It also has to come before the test of m_registered, which the background claim sets.
    m_claim.waitForFinished(); // a start in the background still uses this instance
    if (m_registered) {
        bus().unregisterObject(objectPath(m_appId));
        bus().unregisterService(m_appId);
    }
}

QDBusConnection& SingleInstance::bus() {
    // The session bus is opened on first use. With startInBackground() that happens on the pool
    // thread, so connecting does not hold up the caller.
    if (!m_bus) {
        m_bus = QDBusConnection::sessionBus();
    }
    return *m_bus;
}

SingleInstance::Role SingleInstance::start(const std::optional<QUrl>& url) {
    auto* adaptor = new ApplicationAdaptor(*this);
    return settle(adaptor, claim(adaptor, url));
}

QCoro::Task<SingleInstance::Role> SingleInstance::startInBackground(std::optional<QUrl> url) {
    // The adaptor belongs to this thread (its calls are delivered here); only the bus calls move.
    auto* adaptor = new ApplicationAdaptor(*this);
    m_claim = runOnPool([this, adaptor, url = std::move(url)] { return claim(adaptor, url); });
    // Awaits a copy, so that m_claim stays available for the destructor to wait on.
    const Role role = co_await QFuture<Role>(m_claim);
    co_return settle(adaptor, role);
}

SingleInstance::Role SingleInstance::settle(QObject* adaptor, Role role) {
    if (!m_foreignOwner.isEmpty()) {
        MyLogger::warning(QStringLiteral("The session-bus name %1 is held by another program (%2): "
                                         "velumi-desktop runs on its own, without handing over")
                              .arg(m_appId, m_foreignOwner));
    }
    if (role != Role::first) {
        delete adaptor;
    }
    return role;
}

SingleInstance::Role SingleInstance::claim(QObject* adaptor, const std::optional<QUrl>& url) {
    if (!bus().isConnected()) {
        say(QStringLiteral("No D-Bus session bus (%1): velumi-desktop cannot tell whether it runs already")
                .arg(bus().lastError().message()));
        return Role::alone;
    }
    // The object first, so that a call right after the name is ours finds it.
    if (!bus().registerObject(objectPath(m_appId), adaptor, QDBusConnection::ExportScriptableSlots)) {
        say(QStringLiteral("Could not register the object %1 on the session bus").arg(objectPath(m_appId)));
        return Role::alone;
    }
    const auto claimed = bus().interface()->registerService(
        m_appId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (claimed.isValid() && claimed.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        if (url) {
            // A redirect for an instance that has gone: nothing waits for it.
            say(QStringLiteral(
                "velumi-desktop was started with a sign-in URL, but no other instance runs: the "
                "URL is ignored"));
        }
        return Role::first;
    }
    bus().unregisterObject(objectPath(m_appId));
    // Whoever holds the name gets the sign-in URL: only this program may.
    m_foreignOwner = foreignOwner();
    if (!m_foreignOwner.isEmpty()) {
        say(QStringLiteral("The session-bus name %1 is held by another program (%2): velumi-desktop starts "
                           "on its own")
                .arg(m_appId, m_foreignOwner));
        return Role::alone;
    }
    if (handOver(url)) {
        return Role::handedOver;
    }
    return Role::alone;
}

QString SingleInstance::foreignOwner() {
    auto* interface = bus().interface();
    const auto pid = interface->servicePid(m_appId); // GetConnectionUnixProcessID
    const auto uid = interface->serviceUid(m_appId);
    if (!pid.isValid() || !uid.isValid()) {
        return QStringLiteral("its process is unknown to the bus");
    }
    if (uid.value() != ::geteuid()) {
        return QStringLiteral("a process of user %1").arg(uid.value());
    }
    const auto owner = ProcessExecutable::of(static_cast<pid_t>(pid.value()));
    const auto self = ProcessExecutable::self();
    switch (owner.visibility) {
    case ProcessExecutable::Visibility::shown:
        if (owner.path == self.path ||
            (!testProgramsDir.isEmpty() && owner.path.startsWith(testProgramsDir))) {
            return {};
        }
        return QStringLiteral("process %1, %2").arg(pid.value()).arg(owner.path);
    case ProcessExecutable::Visibility::hidden:
        // Not dumpable, as this program's release build is: its executable cannot be seen, only the
        // command name it goes by.
        if (owner.name == self.name) {
            return {};
        }
        return QStringLiteral("process %1, %2").arg(pid.value()).arg(owner.name);
    case ProcessExecutable::Visibility::unknown:
        break;
    }
    return QStringLiteral("process %1, which cannot be looked at").arg(pid.value());
}

bool SingleInstance::handOver(const std::optional<QUrl>& url) {
    auto call = QDBusMessage::createMethodCall(m_appId, objectPath(m_appId), applicationInterface,
                                               url ? QStringLiteral("Open") : QStringLiteral("Activate"));
    if (url) {
        // Open takes a list of addresses, so the single URL is wrapped in one; the encoded text is
        // parsed again by the receiver's Open().
        call << QStringList{url->toString(QUrl::FullyEncoded)};
    }
    // Both methods expect the platform data as their last argument, even when it is empty.
    call << QVariantMap();
    // Blocks the current thread for up to 10 seconds (10000 ms); a timeout arrives as an error
    // message too.
    const auto reply = bus().call(call, QDBus::Block, handOverTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        say(QStringLiteral("velumi-desktop runs already, but did not answer (%1): this one starts on its own")
                .arg(reply.errorMessage()));
        return false;
    }
    say(url ? QStringLiteral("velumi-desktop runs already: the sign-in URL was handed over to it")
            : QStringLiteral("velumi-desktop runs already: its window was brought to the front"));
    return true;
}

#include "SingleInstance.moc"
