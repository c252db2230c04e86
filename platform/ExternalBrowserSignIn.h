#pragma once

#include "platform/SignInWindow.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// The sign-in in the user's own web browser (OAuth 2.0 for native apps): authenticate() asks the
// desktop to open the authorize URL in the default browser and then waits until the browser's
// redirect to the callback scheme comes back, which the desktop delivers by starting the program again
// with that URL; the running program receives it through complete().
//
// Only a URL of the callback scheme that carries the state of the waiting sign-in completes it; the
// caller checks it fully (error, state, code) as it checks the embedded window's callback. Any other
// URL, and every URL while no sign-in waits, is logged and ignored, so that neither a stray start of
// the program nor a second redirect changes anything. cancel() ends the wait as canceled
// (PlatformException "CANCELED"). When the browser cannot be opened, authenticate() fails with a
// StateError (no program to open web pages with, such as xdg-open from xdg-utils).
class ExternalBrowserSignIn : public QObject, public SignInWindow {
    Q_OBJECT
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)

public:
    // Opens a URL in the user's web browser; false when that failed.
    using Opener = std::function<bool(const QUrl&)>;
    // QDesktopServices::openUrl: xdg-open on a Linux desktop.
    static bool openInDefaultBrowser(const QUrl& url);

    explicit ExternalBrowserSignIn(Opener open = openInDefaultBrowser, QObject* parent = nullptr);

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;

    // True while a sign-in waits for the browser's redirect.
    bool isWaiting() const { return m_waiting; }

    // A URL handed over from outside. True when it completed the waiting sign-in.
    bool complete(const QUrl& callback);
    // Ends the waiting sign-in as canceled; nothing when none waits.
    void cancel();

signals:
    void waitingChanged();
    // The waiting sign-in ends: with its callback URL, or empty when canceled.
    void settled(const QUrl& callback);

private:
    void setWaiting(bool waiting);

    const Opener m_open;
    bool m_waiting = false;
    QString m_callbackScheme;
    QString m_state;
};
