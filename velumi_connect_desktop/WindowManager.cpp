/*
 * Keeps the wanted window settings in members and writes them to whichever window is attached, so
 * setters and attach() can come in either order. Setters store first and then go through
 * applySettings(), which does nothing without a window; attach() calls it again to catch up. Close
 * events reach this object through an event filter and, with prevent-close on, turn into listener
 * calls. Continuations wait in a list until setReadyToShow(), which has an effect only once a
 * window is attached.
 */
#include "velumi_connect_desktop/WindowManager.h"

#include <QCloseEvent>

WindowManager::WindowManager(QObject* parent)
    : QObject(parent) {}

void WindowManager::attach(QWindow* window) {
    // The former window must lose the filter and the connections first, or its close and state
    // changes would still be reported here.
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (!m_window) {
        return;
    }
    m_window->installEventFilter(this);
    connect(m_window, &QWindow::windowStateChanged, this, &WindowManager::maximizedChanged);
    applySettings();
}

void WindowManager::setReadyToShow() {
    if (!m_window || m_readyToShow) {
        return;
    }
    m_readyToShow = true;
    // The flag is set and the list emptied before the first call, so a continuation that calls
    // waitUntilReadyToShow() runs its own at once instead of growing the list being walked.
    auto continuations = std::exchange(m_readyContinuations, {});
    for (auto& continuation : continuations) {
        continuation();
    }
}

void WindowManager::waitUntilReadyToShow(std::function<void()> continuation) {
    if (m_readyToShow) {
        continuation();
    } else {
        m_readyContinuations.push_back(std::move(continuation));
    }
}

void WindowManager::setMinimumSize(QSize size) {
    m_minimumSize = size;
    applySettings();
}

void WindowManager::setTitleBarHidden(bool hidden) {
    m_titleBarHidden = hidden;
    applySettings();
}

void WindowManager::setSkipTaskbar(bool skip) {
    m_skipTaskbar = skip;
    applySettings();
}

void WindowManager::applySettings() {
    if (!m_window) {
        return;
    }
    if (m_minimumSize.isValid()) {
        m_window->setMinimumSize(m_minimumSize);
        // Each dimension only grows: with a minimum of 900x600, a window of 1000x500 becomes
        // 1000x600.
        m_window->resize(m_window->size().expandedTo(m_minimumSize));
    }
    // Changing the flags of a shown window makes the platform create it anew: only set what differs.
    auto flags = m_window->flags();
    flags.setFlag(Qt::FramelessWindowHint, m_titleBarHidden);
    // A tool window is what the desktop leaves out of its taskbar.
    flags.setFlag(Qt::Tool, m_skipTaskbar);
    if (flags != m_window->flags()) {
        m_window->setFlags(flags);
    }
}

void WindowManager::show() {
    if (!m_window) {
        return;
    }
    if (m_window->windowStates() & Qt::WindowMinimized) {
        // Clears the minimised bit alone, so a window that was maximised before it was minimised
        // comes back maximised.
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void WindowManager::addListener(const QObject* owner, std::function<void()> onWindowClose) {
    // Entries whose owner was destroyed are dropped here, on the next registration; until then
    // deliverCloseRequest() skips them.
    std::erase_if(m_listeners, [](const Listener& listener) { return !listener.owner; });
    m_listeners.push_back({owner, std::move(onWindowClose)});
}

bool WindowManager::isMaximized() const {
    return m_window && (m_window->windowStates() & Qt::WindowMaximized);
}

void WindowManager::minimize() {
    if (m_window) {
        m_window->showMinimized();
    }
}

void WindowManager::maximizeOrRestore() {
    if (!m_window) {
        return;
    }
    if (isMaximized()) {
        m_window->showNormal();
    } else {
        m_window->showMaximized();
    }
}

void WindowManager::close() {
    if (m_window) {
        m_window->close();
    } else {
        deliverCloseRequest();
    }
}

void WindowManager::startSystemMove() {
    if (m_window) {
        m_window->startSystemMove();
    }
}

void WindowManager::deliverCloseRequest() {
    // A listener may register further listeners (a screen created by it): call the ones present now.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) {
        // Checked right before each call, because an earlier listener may have destroyed this
        // owner.
        if (listener.owner) {
            listener.onWindowClose();
        }
    }
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        // Returning true keeps the event from the window, and ignoring it tells the sender that
        // the close was refused.
        event->ignore();
        deliverCloseRequest();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
