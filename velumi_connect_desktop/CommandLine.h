#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The program's command line:
//
//   velumi-desktop [URL]            the app (URL: a "velumi:" address handed over by the desktop)
//   velumi-desktop --check-expiry   the reminder at login, no window
//   velumi-desktop --status [--json]  the state of the stored profile for helpdesks and scripts
//   velumi-desktop --check-connection [--json]  why eduroam does (not) connect, for users and helpdesks
//   velumi-desktop --help | --version
//
// Qt's own options of a GUI program (-platform NAME, -style NAME, -reverse, ...) are left to Qt.
class CommandLine {
public:
    enum class Command {
        startApp,
        help,
        version,
        checkExpiry,
        status,
        checkConnection,
        invalid, // errorText() says why
    };

    // `arguments` as the program got them, the program's name first.
    explicit CommandLine(const QStringList& arguments);

    Command command() const { return m_command; }
    // --json: the status or the connection check as one JSON object.
    bool json() const { return m_json; }
    // The "velumi:" URL given as the positional argument.
    const std::optional<QUrl>& url() const { return m_url; }
    // The text of --help (after the application object exists: it names the program).
    static QString helpText();
    // For an invalid command line: one line naming the fault, for standard error.
    const QString& errorText() const { return m_errorText; }

    // The exit status of an invalid command line.
    static constexpr int usageError = 2;

private:
    struct Options;

    Command m_command = Command::startApp;
    bool m_json = false;
    std::optional<QUrl> m_url;
    QString m_errorText;
};

// The arguments without Qt's own GUI options and their values, which QGuiApplication takes itself.
QStringList withoutQtOptions(const QStringList& arguments);
