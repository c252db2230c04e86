#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

// The program's one window as the screens see it: the settings applied at start-up, the caption
// buttons' actions, and the close requests. While prevent-close is on, a close request (the caption's
// close button, the desktop's close command) does not close the window but goes to every registered
// listener; the window stays open unless a listener ends the program.
//
// The settings may be made before the window exists (start-up makes them before the root view builds
// it); they take effect when the window is attached.
class WindowManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("WindowManager belongs to the App")
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY maximizedChanged)

public:
    explicit WindowManager(QObject* parent = nullptr);

    // The window, once the root view has built it.
    void attach(QWindow* window);
    QWindow* window() const { return m_window; }

    // The root view says that the attached window's content is ready to be shown.
    void setReadyToShow();
    // Runs the continuation once the window is ready to be shown (at once when it already is).
    void waitUntilReadyToShow(std::function<void()> continuation);

    void setMinimumSize(QSize size);
    // Hides the system title bar and the system window buttons: the screens draw their own caption.
    void setTitleBarHidden(bool hidden);
    // Shows the window, restoring it first when it is minimised, and activates it.
    void show();
    void setPreventClose(bool on) { m_preventClose = on; }
    bool isPreventClose() const { return m_preventClose; }
    void setSkipTaskbar(bool skip);

    // Calls the listener for each close request while its owner exists. Listeners are not removed.
    void addListener(const QObject* owner, std::function<void()> onWindowClose);

    bool isMaximized() const;
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximizeOrRestore();
    // Asks the window to close: with prevent-close on, only a close request for the listeners.
    Q_INVOKABLE void close();
    Q_INVOKABLE void startSystemMove();

    // Hands a close request to the listeners, as the window's close event does.
    void deliverCloseRequest();

signals:
    void maximizedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Listener {
        QPointer<const QObject> owner;
        std::function<void()> onWindowClose;
    };

    void applySettings();

    QPointer<QWindow> m_window;
    bool m_readyToShow = false;
    QSize m_minimumSize;
    bool m_titleBarHidden = false;
    bool m_skipTaskbar = false;
    bool m_preventClose = false;
    std::vector<std::function<void()>> m_readyContinuations;
    std::vector<Listener> m_listeners;
};
