#pragma once

#include "my_logger/models/LogThrottle.h"
#include "platform/SignInWindow.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>

// The sign-in in the user's own web browser (OAuth 2.0 for native apps): authenticate() asks the
// desktop to open the authorize URL in the default browser and then waits until the browser's
// redirect to the callback scheme comes back, which the desktop delivers by starting the program again
// with that URL; the running program receives it through complete().
//
// Only a URL of the callback scheme that carries the state of the waiting sign-in completes it; the
// caller checks it fully (error, state, code) as it checks the embedded window's callback. Any other
// URL, and every URL while no sign-in waits, is ignored and logged (at most once a minute), so that
// neither a stray start of the program nor a second redirect changes anything. cancel() ends the wait as canceled
// (PlatformException "CANCELED").
//
// When the browser cannot be started (the opener fails at once, or later, as xdg-open exiting with an
// error does), the wait goes on without it: browserFailed() turns true and signInAddress() is the
// address for the user to open in any browser; the redirect still completes the sign-in. Either way the
// wait ends after the time limit (10 minutes, as long as the service keeps the sign-in's state) with
// PlatformException "TIMEOUT".
class ExternalBrowserSignIn : public QObject, public SignInWindow {
    Q_OBJECT
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
    Q_PROPERTY(bool browserFailed READ browserFailed NOTIFY waitingChanged)

public:
    // Reports that opening the URL failed, with the technical cause (for the log).
    using FailureReport = std::function<void(const QString& cause)>;
    // Starts opening a URL in the user's web browser. It calls `failed` (at most once, at once or
    // later) when that did not work.
    using Opener = std::function<void(const QUrl& url, FailureReport failed)>;
    // xdg-open, watched until it exits; without xdg-open, QDesktopServices::openUrl.
    static void openInDefaultBrowser(const QUrl& url, FailureReport failed);

    static inline const QString timedOutCode = QStringLiteral("TIMEOUT");
    static constexpr std::chrono::milliseconds defaultTimeLimit = std::chrono::minutes(10);

    explicit ExternalBrowserSignIn(Opener open = openInDefaultBrowser, QObject* parent = nullptr,
                                   std::chrono::milliseconds timeLimit = defaultTimeLimit);

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;

    // True while a sign-in waits for the browser's redirect.
    bool isWaiting() const { return m_waiting; }
    // True while a sign-in waits whose browser could not be started.
    bool browserFailed() const { return m_waiting && m_browserFailed; }
    // The authorize URL of the waiting sign-in, for the user to open; empty when none waits.
    QString signInAddress() const;

    // A URL handed over from outside. True when it completed the waiting sign-in.
    bool complete(const QUrl& callback);
    // Ends the waiting sign-in as canceled; nothing when none waits.
    void cancel();

signals:
    void waitingChanged();
    // The waiting sign-in ends.
    void settled();

private:
    enum class End { callback, canceled, timedOut };

    void settle(End end, QUrl callback = {});
    void setWaiting(bool waiting);

    const Opener m_open;
    const std::chrono::milliseconds m_timeLimit;
    QTimer m_timeLimitTimer;
    bool m_waiting = false;
    bool m_browserFailed = false;
    // Counts the sign-ins, so that a late failure report of an earlier one's opener changes nothing.
    quint64 m_signIn = 0;
    QUrl m_url;
    QString m_callbackScheme;
    QString m_state;
    End m_end = End::canceled;
    QUrl m_callback;
    LogThrottle m_log;
};
