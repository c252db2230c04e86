#include "platform/WebSignInWindow.h"

#include "platform/PlatformException.h"
#include "platform/StateError.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QQmlComponent>
#include <chrono>

namespace {

const QUrl windowComponent(QStringLiteral("qrc:/velumi/platform/WebSignInWindow.qml"));
const QUrl profileComponent(QStringLiteral("qrc:/velumi/platform/WebSignInProfile.qml"));

// Receives the window's outcome: the callback URL, or nothing when the user closed the window.
class Outcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void complete(const QUrl& url) { emit finished(url); }
    void cancel() { emit finished(QUrl()); }
signals:
    void finished(const QUrl& url);
};

} // namespace

bool WebSignInWindow::isTitleBarInstance(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1) == titleBarInstanceArgument;
}

WebSignInWindow::WebSignInWindow(QQmlEngine& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_loopbackHttpAllowed(VELUMI_LOOPBACK_HTTP_SIGN_IN) {}

WebSignInWindow::~WebSignInWindow() {
    // The web view goes before the profile it uses.
    delete m_window.data();
    delete m_profile.data();
}

QCoro::Task<QObject*> WebSignInWindow::create(QUrl url, QVariantMap properties) {
    // Loaded asynchronously: the first time, the QtWebEngine QML module and Chromium with it load for
    // seconds on the QML loader thread, and the window stays responsive meanwhile.
    const auto component = std::make_unique<QQmlComponent>(&m_engine, url, QQmlComponent::Asynchronous);
    while (component->isLoading()) {
        co_await qCoro(component.get(), &QQmlComponent::statusChanged);
    }
    QObject* object = component->isReady() ? component->createWithInitialProperties(properties) : nullptr;
    if (!object) {
        QStringList errors;
        for (const auto& error : component->errors()) {
            errors << error.toString();
        }
        throw StateError(QStringLiteral("The sign-in window cannot be opened because its browser component, "
                                        "the QtWebEngine QML module, is not available (%1)")
                             .arg(errors.join(QStringLiteral("; "))));
    }
    co_return object;
}

QCoro::Task<QObject*> WebSignInWindow::profile() {
    if (!m_profile) {
        auto created = create(profileComponent, {});
        QObject* profile = co_await std::move(created);
        if (m_profile) { // made meanwhile by another caller
            delete profile;
        } else {
            m_profile = profile;
            m_profile->setParent(this);
        }
    }
    co_return m_profile.data();
}

QCoro::Task<QUrl> WebSignInWindow::authenticate(QUrl url, QString callbackScheme) {
    if (m_window) {
        throw PlatformException(QStringLiteral("BUSY"), QStringLiteral("The sign-in window is already open"));
    }
    auto madeProfile = profile();
    QObject* webProfile = co_await std::move(madeProfile);
    if (m_window) {
        throw PlatformException(QStringLiteral("BUSY"), QStringLiteral("The sign-in window is already open"));
    }
    const QVariantMap properties{{QStringLiteral("startUrl"), url},
                                 {QStringLiteral("callbackScheme"), callbackScheme},
                                 {QStringLiteral("profile"), QVariant::fromValue(webProfile)},
                                 {QStringLiteral("dark"), m_darkTheme},
                                 {QStringLiteral("allowLoopbackHttp"), m_loopbackHttpAllowed}};
    auto created = create(windowComponent, properties);
    auto* object = co_await std::move(created);
    if (m_window) {
        delete object;
        throw PlatformException(QStringLiteral("BUSY"), QStringLiteral("The sign-in window is already open"));
    }
    const QPointer<QQuickWindow> window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        delete object;
        throw StateError(QStringLiteral("The sign-in window component did not create a window"));
    }
    m_window = window;
    if (m_transientParent) {
        // Qt's X11 platform marks only a dialog's window as transient for another (WM_TRANSIENT_FOR):
        // kept above it by the window manager, not a window of its own in the task bar.
        window->setFlags(window->flags() | Qt::Dialog);
    }
    window->setTransientParent(m_transientParent);
    // Shown from the next round of the event loop: creating the window and showing it (its first frame
    // and the web view's start) are each a few tens of milliseconds, and together they held the UI
    // thread for over 50 ms.
    auto nextRound = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(nextRound);
    if (!window) { // closed meanwhile (clearWebSession)
        throw PlatformException(PlatformException::canceled, QStringLiteral("The sign-in window was closed"));
    }

    // Not the window's child: the outcome must arrive also when the window is deleted right after
    // closing (clearWebSession).
    auto* outcome = new Outcome(this);
    connect(window, SIGNAL(completed(QUrl)), outcome, SLOT(complete(QUrl)));
    connect(window, SIGNAL(canceled()), outcome, SLOT(cancel()));
    window->show();
    window->requestActivate();
    emit opened(window);

    auto finished = qCoro(outcome, &Outcome::finished);
    const auto callback = co_await std::move(finished);
    outcome->deleteLater();
    // Deleted at once (this runs from the event loop, not from one of the window's signals): its web
    // view must be gone before clearWebSession() may delete the profile it uses.
    delete window.data();

    if (callback.isEmpty()) {
        throw PlatformException(PlatformException::canceled,
                                QStringLiteral("The user closed the sign-in window"));
    }
    co_return callback;
}

void WebSignInWindow::clearWebSession() {
    if (m_window) {
        m_window->close();
        delete m_window.data();
    }
    if (m_profile) {
        m_profile->deleteLater();
        m_profile = nullptr;
    }
}

void WebSignInWindow::setDarkTheme(bool dark) {
    m_darkTheme = dark;
    if (m_window) {
        m_window->setProperty("dark", dark);
    }
}

void WebSignInWindow::setLoopbackHttpAllowed(bool allowed) {
    m_loopbackHttpAllowed = allowed;
}

void WebSignInWindow::setTransientParent(QWindow* parent) {
    m_transientParent = parent;
}

#include "WebSignInWindow.moc"
