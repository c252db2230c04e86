#pragma once

#include "platform/SignInWindow.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>
#include <map>
#include <memory>

class QQmlComponent;
class QQuickItem;

// The sign-in window: a frameless window with its own caption and close button around a Qt WebEngine
// web view. The app shows it in a program of its own (velumi-sign-in, see WebSignInProcess), so that
// Qt WebEngine never loads into the app's process. The window is a QML component (WebSignInWindow.qml) that
// the given engine loads only when authenticate() runs, so a program that never signs in does not load Qt
// WebEngine, and a missing QtWebEngine QML module shows up as a StateError instead of a failed start (no
// window shows then). The window itself needs no Qt WebEngine: it shows first, with its caption and a busy
// indicator, and its web view (WebSignInPage.qml, whose QtWebEngine module loads meanwhile on the QML
// loader thread) is put into it once its first frame is out, so the window appears before Chromium starts.
//
// Its caption shows the host of the page and a lock when the page came over https (with a valid
// certificate: certificate errors are never accepted). A page over plain http is refused with a
// message; only loopback addresses are allowed, in development builds (setLoopbackHttpAllowed).
//
// The web view keeps its cookies and storage in memory only (an off-the-record profile shared by the
// windows of this process) until clearWebSession(). It never accepts a certificate error: the service's
// CA must be trusted where Chromium looks (the user's NSS database).
class WebSignInWindow : public QObject, public SignInWindow {
    Q_OBJECT

public:
    // The argument with which the sign-in window component would start the program only to draw its
    // title bar. This window draws its caption itself, so no such run is ever started; a run with it
    // must do nothing at all.
    static inline const QString titleBarInstanceArgument = QStringLiteral("--velumi-sign-in-title-bar");
    static bool isTitleBarInstance(const QStringList& arguments);

    explicit WebSignInWindow(QQmlEngine& engine, QObject* parent = nullptr);
    ~WebSignInWindow() override;

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;

    // Closes an open window (its authenticate() fails as canceled) and forgets the web session.
    void clearWebSession();

    // Appearance of the windows opened from now on (and of the open one).
    void setDarkTheme(bool dark);
    void setTransientParent(QWindow* parent);
    // Whether plain http pages on loopback addresses are shown (development builds: on).
    void setLoopbackHttpAllowed(bool allowed);

    // The open window, or null.
    QQuickWindow* window() const { return m_window; }

signals:
    // The window was opened (for tests driving the web page).
    void opened(QQuickWindow* window);

private:
    // Starts loading the window's QML components in the background, in the order they are needed.
    void preload();
    QCoro::Task<QObject*> profile();
    QQmlComponent& component(const QUrl& url);
    // The component once loaded; a StateError when it cannot be (no QtWebEngine QML module).
    QCoro::Task<QQmlComponent*> loaded(QUrl url);
    // An object of the component; an item is put into `parent` before it completes.
    QObject* make(QQmlComponent& component, const QVariantMap& properties, QQuickItem* parent = nullptr);
    // Puts the web view into the shown window; a failure ends the sign-in through `outcome`.
    QCoro::Task<> showPage(QPointer<QQuickWindow> window, QPointer<QObject> outcome);

    QQmlEngine& m_engine;
    std::map<QUrl, std::unique_ptr<QQmlComponent>> m_components;
    QPointer<QObject> m_profile;
    QPointer<QQuickWindow> m_window;
    QPointer<QWindow> m_transientParent;
    bool m_darkTheme = false;
    bool m_loopbackHttpAllowed;
};
