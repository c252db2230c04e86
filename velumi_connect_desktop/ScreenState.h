#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class App;
Q_MOC_INCLUDE("velumi_connect_desktop/App.h")

// The state and logic of one screen or page. Each is drawn by a QML view of the same name with the
// suffix "View" (LandingPage by LandingPageView.qml) and can be driven without a window.
//
// A state object is shown from its creation until the screen is taken off the screen stack or the
// page is left; after that its asynchronous flows must neither open a dialog nor go on. Check it with
// ShownGuard after every awaited step.
class ScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by the App and the MainPage")
    Q_PROPERTY(App* app READ app CONSTANT)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)

public:
    explicit ScreenState(App& app, QObject* parent = nullptr);

    // Called once the screen is on the screen stack (or the page is selected): starts what the screen
    // does when it is created.
    virtual void start() {}

    App* app() const { return m_app; }
    bool isShown() const { return m_shown; }
    // Called by whoever shows the screen; a screen once hidden is not shown again.
    virtual void hide();

    // The close handler of the login screen and the main window: while prevent-close is on and the
    // screen is shown, opens the close confirmation; "Yes" ends the program with exit status 0.
    QCoro::Task<> onWindowClose();

signals:
    void shownChanged();

protected:
    // Registers onWindowClose with the window manager.
    void listenForWindowClose();

private:
    App* const m_app;
    bool m_shown = true;
};
