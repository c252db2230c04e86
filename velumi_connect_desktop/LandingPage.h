#pragma once

#include "velumi_connect_desktop/ScreenState.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

// The login screen (route "/"). On creation it restores the session (redirect); when that succeeds the
// main window replaces it, otherwise its Login button runs the web sign-in and reports failures.
class LandingPage : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by the App")
    Q_PROPERTY(bool redirecting READ isRedirecting NOTIFY redirectingChanged)

public:
    explicit LandingPage(App& app, QObject* parent = nullptr);

    // Starts the restore (once) and listens for close requests.
    void start() override;

    // True while the restore runs: the view shows a progress bar instead of the Login button.
    bool isRedirecting() const { return m_redirecting; }

    // The Login button.
    Q_INVOKABLE void login();

    QCoro::Task<> _doRedirect();
    QCoro::Task<> _tryLogin();

signals:
    void redirectingChanged();

private:
    void setRedirecting(bool redirecting);

    bool m_started = false;
    bool m_redirecting = true;
};
