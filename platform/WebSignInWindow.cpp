#include "platform/WebSignInWindow.h"

#include "platform/PlatformException.h"
#include "platform/StateError.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTimer>
#include <chrono>

namespace {

const QUrl windowComponent(QStringLiteral("qrc:/velumi/platform/WebSignInWindow.qml"));
const QUrl pageComponent(QStringLiteral("qrc:/velumi/platform/WebSignInPage.qml"));
const QUrl profileComponent(QStringLiteral("qrc:/velumi/platform/WebSignInProfile.qml"));

// Receives the window's outcome: the callback URL; nothing when the user closed the window; or why its
// web view could not be made.
class Outcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void complete(const QUrl& url) { emit finished(url, {}); }
    void cancel() { emit finished(QUrl(), {}); }
    void fail(const QString& why) { emit finished(QUrl(), why); }
signals:
    void finished(const QUrl& url, const QString& failure);
};

QString unavailableMessage(const QString& why) {
    return QStringLiteral("The sign-in window cannot be opened because its browser component, "
                          "the QtWebEngine QML module, is not available (%1)")
        .arg(why);
}

// Whether one of the engine's import paths holds the QtWebEngine QML module: checked before the window
// shows, so that a system without it gets no window at all.
bool webEngineModuleInstalled(const QQmlEngine& engine) {
    const auto paths = engine.importPathList();
    return std::any_of(paths.begin(), paths.end(), [](QString path) {
        if (path.startsWith(QLatin1String("qrc:/"))) {
            path.remove(0, 3); // a resource path as QFile reads it, ":/..."
        }
        return QFileInfo::exists(path + QStringLiteral("/QtWebEngine/qmldir"));
    });
}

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

void WebSignInWindow::preload() {
    for (const auto& url : {windowComponent, pageComponent, profileComponent}) {
        component(url);
    }
}

QQmlComponent& WebSignInWindow::component(const QUrl& url) {
    auto& component = m_components[url];
    if (!component) {
        // Loaded asynchronously, in the order asked for, on the QML loader thread: the first time, the
        // QtWebEngine QML module loads for tens of milliseconds, and the UI thread draws meanwhile.
        component = std::make_unique<QQmlComponent>(&m_engine, url, QQmlComponent::Asynchronous);
    }
    return *component;
}

QCoro::Task<QQmlComponent*> WebSignInWindow::loaded(QUrl url) {
    QQmlComponent* const loading = &component(url);
    while (loading->isLoading()) {
        co_await qCoro(loading, &QQmlComponent::statusChanged);
    }
    if (!loading->isReady()) {
        QStringList errors;
        for (const auto& error : loading->errors()) {
            errors << error.toString();
        }
        throw StateError(unavailableMessage(errors.join(QStringLiteral("; "))));
    }
    co_return loading;
}

QObject* WebSignInWindow::make(QQmlComponent& component, const QVariantMap& properties, QQuickItem* parent) {
    QObject* object = component.beginCreate(m_engine.rootContext());
    if (!object) {
        throw StateError(unavailableMessage(component.errorString()));
    }
    component.setInitialProperties(object, properties);
    if (auto* item = qobject_cast<QQuickItem*>(object); item && parent) {
        item->setParentItem(parent);
        item->setParent(parent);
    }
    component.completeCreate();
    return object;
}

QCoro::Task<QObject*> WebSignInWindow::profile() {
    if (!m_profile) {
        auto loading = loaded(profileComponent);
        QQmlComponent* const maker = co_await std::move(loading);
        QObject* profile = make(*maker, QVariantMap());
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
    if (!webEngineModuleInstalled(m_engine)) {
        throw StateError(unavailableMessage(QStringLiteral("module \"QtWebEngine\" is not installed")));
    }
    preload();
    const QVariantMap properties{{QStringLiteral("startUrl"), url},
                                 {QStringLiteral("callbackScheme"), callbackScheme},
                                 {QStringLiteral("dark"), m_darkTheme},
                                 {QStringLiteral("allowLoopbackHttp"), m_loopbackHttpAllowed}};
    auto loading = loaded(windowComponent);
    QQmlComponent* const windowMaker = co_await std::move(loading);
    if (m_window) {
        throw PlatformException(QStringLiteral("BUSY"), QStringLiteral("The sign-in window is already open"));
    }
    QObject* object = make(*windowMaker, properties);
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

    // Not the window's child: the outcome must arrive also when the window is deleted right after
    // closing (clearWebSession).
    auto* outcome = new Outcome(this);
    connect(window, SIGNAL(completed(QUrl)), outcome, SLOT(complete(QUrl)));
    connect(window, SIGNAL(canceled()), outcome, SLOT(cancel()));
    // The window shows first, with its caption and a busy indicator; its web view (Qt WebEngine's
    // start, tens of milliseconds on this thread) comes once its first frame is out.
    // (The frame is reported from the render thread; once, or after a second should none come.)
    const auto pageAsked = std::make_shared<bool>(false);
    const auto askPage = [this, window, outcome = QPointer<QObject>(outcome), pageAsked] {
        if (!*pageAsked && window) {
            *pageAsked = true;
            showPage(window, outcome);
        }
    };
    connect(window, &QQuickWindow::frameSwapped, this, askPage, Qt::SingleShotConnection);
    QTimer::singleShot(std::chrono::seconds(1), this, askPage);
    window->show();
    window->requestActivate();
    emit opened(window);

    auto finished = qCoro(outcome, &Outcome::finished);
    const auto result = co_await std::move(finished);
    const QUrl callback = std::get<0>(result);
    const QString failure = std::get<1>(result);
    outcome->deleteLater();
    // Deleted at once (this runs from the event loop, not from one of the window's signals): its web
    // view must be gone before clearWebSession() may delete the profile it uses.
    delete window.data();

    if (!failure.isEmpty()) {
        throw StateError(failure);
    }
    if (callback.isEmpty()) {
        throw PlatformException(PlatformException::canceled,
                                QStringLiteral("The user closed the sign-in window"));
    }
    co_return callback;
}

QCoro::Task<> WebSignInWindow::showPage(QPointer<QQuickWindow> window, QPointer<QObject> outcome) {
    try {
        auto madeProfile = profile();
        QObject* webProfile = co_await std::move(madeProfile);
        if (!window) { // closed meanwhile
            co_return;
        }
        auto loading = loaded(pageComponent);
        QQmlComponent* const page = co_await std::move(loading);
        if (!window) {
            co_return;
        }
        const QVariantMap properties{{QStringLiteral("signInWindow"), QVariant::fromValue(window.data())},
                                     {QStringLiteral("profile"), QVariant::fromValue(webProfile)}};
        make(*page, properties, window->property("pageArea").value<QQuickItem*>());
    } catch (const StateError& error) {
        if (outcome) {
            QMetaObject::invokeMethod(outcome, "fail", Qt::QueuedConnection, Q_ARG(QString, error.message()));
        }
    }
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
