#pragma once

#include "platform/SignInWindow.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QWindow>

// The embedded web sign-in in a program of its own: each authenticate() starts the sign-in window's
// program (velumi-sign-in, installed beside the modules in <libdir>/velumi-desktop/), which shows
// WebSignInWindow with Qt WebEngine, and completes with the first callback URL that program reports.
// The program ends when its window closes, and Chromium's processes with it; this process never loads
// Qt WebEngine.
//
// The two talk in lines of JSON. To the program's standard input: first the sign-in (the URL, the
// callback scheme, theme, language, the window to be transient for), then {"dark": bool} when the theme
// changes and {"close": true} to close the window; the end of its input closes it too. From its standard
// output: {"opened": true} once the window shows, then one outcome: {"callback": URL}, {"canceled": true}
// or {"unavailable": message} (no browser component). The callback URL is reported as the web view saw
// it: every check of it (state, error, code) is the caller's. Nothing crosses but what the URL itself
// carries.
//
// A program that ends without an outcome (killed, crashed) counts as a closed window: PlatformException
// "CANCELED". A program that is missing or cannot start, and a missing browser component, are a
// StateError.
class WebSignInProcess : public QObject, public SignInWindow {
    Q_OBJECT

public:
    // `program`: the sign-in window's program; empty for the installed one (see installedProgram()).
    explicit WebSignInProcess(QObject* parent = nullptr, QString program = {});
    ~WebSignInProcess() override;

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;

    // Closes an open window (its authenticate() fails as canceled). The web session (cookies, storage)
    // lives only as long as each window's program, so there is nothing else to forget.
    void clearWebSession();

    // Appearance of the windows opened from now on (the theme also of the open one).
    void setDarkTheme(bool dark);
    void setLanguage(QString languageCode);
    // On X11 the window is transient for this one (by its window id); elsewhere it is a window of its own.
    void setTransientParent(QWindow* parent);
    // Whether plain http pages on loopback addresses are shown (development builds: on).
    void setLoopbackHttpAllowed(bool allowed);
    // The QML import paths the program uses instead of its own (tests: a system without a module).
    void setImportPaths(QStringList paths);

    // Whether the program has shown its window and no outcome has come yet.
    bool isOpen() const { return m_open; }
    // The running program of the sign-in in progress, or 0.
    qint64 processId() const;

    // The installed program, relative to the running executable, then, in development builds, the one
    // in the build tree: the first that exists. Throws a StateError naming the places tried.
    static QString installedProgram();

signals:
    // The window was shown.
    void opened();

private:
    void send(const QJsonObject& message);

    QString m_program;
    QPointer<QProcess> m_process; // of the sign-in in progress
    QPointer<QWindow> m_transientParent;
    QString m_language;
    QStringList m_importPaths;
    bool m_darkTheme = false;
    bool m_loopbackHttpAllowed;
    bool m_open = false;
};
