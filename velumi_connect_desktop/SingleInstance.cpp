#include "velumi_connect_desktop/SingleInstance.h"

#include "my_logger/models/MyLogger.h"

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
    Q_SCRIPTABLE void Activate(const QVariantMap& /*platformData*/) {
        MyLogger::info(QStringLiteral("Another start of velumi-desktop asks for the window"));
        emit m_instance.activationRequested();
    }
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& /*platformData*/) {
        for (const auto& uri : uris) {
            MyLogger::info(QStringLiteral("Another start of velumi-desktop hands over a URL"));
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

std::optional<QUrl> SingleInstance::urlArgument(const QStringList& arguments, const QString& scheme) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments.at(i));
        if (url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0) {
            return url;
        }
    }
    return std::nullopt;
}

QString SingleInstance::objectPath(const QString& appId) {
    return QLatin1Char('/') + QString(appId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

SingleInstance::SingleInstance(QString appId, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_appId(std::move(appId))
    , m_bus(std::move(bus)) {}

SingleInstance::~SingleInstance() {
    if (m_registered) {
        m_bus.unregisterObject(objectPath(m_appId));
        m_bus.unregisterService(m_appId);
    }
}

SingleInstance::Role SingleInstance::start(const std::optional<QUrl>& url) {
    if (!m_bus.isConnected()) {
        say(QStringLiteral("No D-Bus session bus (%1): velumi-desktop cannot tell whether it runs already")
                .arg(m_bus.lastError().message()));
        return Role::alone;
    }
    // The object first, so that a call right after the name is ours finds it.
    auto* adaptor = new ApplicationAdaptor(*this);
    if (!m_bus.registerObject(objectPath(m_appId), adaptor, QDBusConnection::ExportScriptableSlots)) {
        say(QStringLiteral("Could not register the object %1 on the session bus").arg(objectPath(m_appId)));
        delete adaptor;
        return Role::alone;
    }
    const auto claimed = m_bus.interface()->registerService(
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
    m_bus.unregisterObject(objectPath(m_appId));
    delete adaptor;
    if (handOver(url)) {
        return Role::handedOver;
    }
    return Role::alone;
}

bool SingleInstance::handOver(const std::optional<QUrl>& url) {
    auto call = QDBusMessage::createMethodCall(m_appId, objectPath(m_appId), applicationInterface,
                                               url ? QStringLiteral("Open") : QStringLiteral("Activate"));
    if (url) {
        call << QStringList{url->toString(QUrl::FullyEncoded)};
    }
    call << QVariantMap();
    const auto reply = m_bus.call(call, QDBus::Block, handOverTimeoutMs);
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
