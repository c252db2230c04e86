#pragma once

// A sign-in window for tests, without a screen: it does what a browser does with the sign-in page of
// the local provisioning service, over real HTTPS. It loads the authorize URL, submits the page's
// form (as the user's click on "Sign in" or "Deny" would), follows the service's redirects and
// completes with the first URL of the callback scheme, as the real window does. It can also fail the
// way the real window fails: closed by the user (PlatformException "CANCELED") or without its browser
// component (StateError).
//
//   test::BrowserSignInWindow window;
//   co_await api.authenticateUser(window);

#include "platform/SignInWindow.h"

#include <QList>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace test {

class BrowserSignInWindow : public SignInWindow {
public:
    enum class Behaviour {
        signIn,         // submit the form "signin"
        deny,           // submit the form "deny"
        close,          // the user closes the window: PlatformException "CANCELED"
        missingBrowser, // no browser component: StateError
    };

    // Trusts the system's CAs and the CA in `caFile` (default: the one the development build trusts).
    explicit BrowserSignInWindow(const QString& caFile = defaultCaFile());
    ~BrowserSignInWindow() override;

    static QString defaultCaFile();

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    // Changes the callback URL before it is handed back, e.g. to test the caller's checks.
    void setCallbackRewriter(std::function<QUrl(QUrl)> rewrite) { m_rewrite = std::move(rewrite); }

    // Every URL the window was opened on, and every callback URL it handed back (before rewriting).
    const QList<QUrl>& openedUrls() const { return m_openedUrls; }
    const QList<QUrl>& callbacks() const { return m_callbacks; }

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;

private:
    QCoro::Task<QUrl> browse(QUrl url, QString callbackScheme, QString form);

    std::unique_ptr<QNetworkAccessManager> m_network;
    QSslConfiguration m_tls;
    Behaviour m_behaviour = Behaviour::signIn;
    std::function<QUrl(QUrl)> m_rewrite;
    QList<QUrl> m_openedUrls;
    QList<QUrl> m_callbacks;
};

} // namespace test
