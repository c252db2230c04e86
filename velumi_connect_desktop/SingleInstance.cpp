/*
 * Makes sure that a second start finds the running program through a name on the session bus.
 * claim() exports an object, asks for the name and, when it is taken, hands the URL or a plain
 * activation over to its owner. The adaptor turns such calls into signals of the SingleInstance.
 * start() does this on the calling thread, startInBackground() on a pool thread; both end in
 * settle(). Without a usable bus or an answer the program runs alone.
 */
#include "velumi_connect_desktop/SingleInstance.h"

#include "my_logger/models/MyLogger.h"
#include "platform/RunOnPool.h"

#include <QCoroFuture>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>
#include <cstdio>

namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
// The running instance answers at once; a frozen one must not keep a start waiting for long.
constexpr int handOverTimeoutMs = 10000;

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
    // Q_SCRIPTABLE is what exports the slot, as claim() registers the object with
    // ExportScriptableSlots.
    Q_SCRIPTABLE void Activate(const QVariantMap& /*platformData*/) {
        MyLogger::info(QStringLiteral("Another start of velumi-desktop asks for the window"));
        emit m_instance.activationRequested();
    }
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& /*platformData*/) {
        for (const auto& uri : uris) {
            MyLogger::info(QStringLiteral("Another start of velumi-desktop hands over a URL"));
            // Sends one signal for each address, in the order given; an empty list sends none.
            emit m_instance.urlReceived(QUrl(uri));
        }
    }
    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& /*parameter*/,
                                     const QVariantMap& /*platformData*/) {
        MyLogger::warning(QStringLiteral("Unknown desktop action \"%1\" requested: ignored").arg(name));
    }

private:
    SingleInstance& m_instance;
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
    // Only the first instance keeps its object on the bus; in the other roles the adaptor is not
    // registered, or no longer, and would receive nothing.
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
    // DontQueueService gives a refusal at once when the name is taken, instead of a place in the
    // queue; DontAllowReplacement keeps a later start from taking the name away.
    const auto claimed = bus().interface()->registerService(
        m_appId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (claimed.isValid() && claimed.value() == QDBusConnectionInterface::ServiceRegistered) {
        // Tells the destructor that the name and the object are ours to give back.
        m_registered = true;
        if (url) {
            // A redirect for an instance that has gone: nothing waits for it.
            say(QStringLiteral(
                "velumi-desktop was started with a sign-in URL, but no other instance runs: the "
                "URL is ignored"));
        }
        return Role::first;
    }
    // The name belongs to another instance, so calls to it arrive there and this object has no
    // use.
    bus().unregisterObject(objectPath(m_appId));
    if (handOver(url)) {
        return Role::handedOver;
    }
    // The owner did not answer: this instance runs without the name, and m_registered stays false.
    return Role::alone;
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
