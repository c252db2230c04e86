#pragma once

#include "velumi_connect_desktop/ScreenState.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>

class SignInActions;

// The login screen (route "/"). On creation it restores the session (redirect); when that succeeds the
// main window replaces it, otherwise its Login button runs the web sign-in and reports failures. A
// keyring that cannot be used (on restore, or when the sign-in stores the tokens), a service or proxy
// that could not be reached and a browser sign-in that timed out are told on the screen itself, with the
// Login button still there; the other sign-in failures in the "Authentication error" dialog, each in
// words of what happened and what to do (signInFailureMessage), the technical text only in the log.
class LandingPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by the App")
    Q_PROPERTY(bool redirecting READ isRedirecting NOTIFY redirectingChanged)
    Q_PROPERTY(bool waitingForBrowser READ isWaitingForBrowser NOTIFY waitingForBrowserChanged)
    Q_PROPERTY(bool browserFailed READ browserFailed NOTIFY waitingForBrowserChanged)
    Q_PROPERTY(QString signInAddress READ signInAddress NOTIFY waitingForBrowserChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY failureMessageChanged)

public:
    LandingPage(App& app, SignInActions& actions, QObject* parent = nullptr);

    // Starts the restore (once) and listens for close requests.
    void start() override;

    // True while the restore runs: the view shows a progress bar instead of the Login button.
    bool isRedirecting() const { return m_redirecting; }

    // The message shown below the Login button when the last restore or sign-in failed because the
    // keyring could not be used (locked, no Secret Service), or the restore because the service could
    // not be reached; empty otherwise.
    const QString& failureMessage() const { return m_failureMessage; }

    // The Login button.
    Q_INVOKABLE void login();
    // "Sign in with your web browser": the same sign-in in the user's own browser. While it waits
    // for the browser, the view shows so with a Cancel button (cancelBrowserSignIn).
    Q_INVOKABLE void loginWithBrowser();
    Q_INVOKABLE void cancelBrowserSignIn();
    bool isWaitingForBrowser() const;
    // While waiting: true when the web browser could not be started. The view then shows, instead of
    // the spinner, a message and the sign-in address to open in any browser, with "Copy link"
    // (copySignInAddress); the redirect still completes the sign-in.
    bool browserFailed() const;
    QString signInAddress() const;
    Q_INVOKABLE void copySignInAddress();

    // The flows behind start() and the two sign-in buttons, for the tests to await.
    QCoro::Task<> redirectFlow();
    QCoro::Task<> loginFlow(bool withBrowser = false);

signals:
    void redirectingChanged();
    void waitingForBrowserChanged();
    void failureMessageChanged();

private:
    void setRedirecting(bool redirecting);
    void setFailureMessage(const QString& message);

    SignInActions& m_actions;
    bool m_started = false;
    bool m_redirecting = true;
    QString m_failureMessage;
};
