/*
 * Shows a file in the desktop's file manager, trying two ways in turn. show() first calls
 * ShowItems over the session bus and waits for the reply; without a bus, or after an error or
 * timeout, it has the launcher run xdg-open on the containing folder. Only when both ways fail is
 * something logged, with the reason the first one failed.
 */
#include "velumi_connect_desktop/actions/ShowInFolder.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <memory>
#include <stdexcept>

namespace {

// Serves twice in the call: as the name of the bus service and as that of the interface.
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
// A file manager that never answers is given up on after this long.
constexpr int fileManagerTimeoutMs = 5000;

} // namespace

bool ShowInFolder::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

ShowInFolder::ShowInFolder(QDBusConnection bus, Launcher launch)
    : m_bus(std::move(bus))
    , m_launch(std::move(launch)) {}

QCoro::Task<bool> ShowInFolder::show(QString filePath) {
    const QString fileUri = QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);
    // Stands for the case that no call is made; a failed call overwrites it with the D-Bus error.
    // It is used only in the log entry.
    QString cause = QStringLiteral("no session bus");
    if (m_bus.isConnected()) {
        auto call = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath, fileManagerService,
                                                   QStringLiteral("ShowItems"));
        // The second argument is the interface's startup ID, left empty; it must still be sent to
        // match the method's signature.
        call << QStringList{fileUri} << QString();
        // The coroutine owns the watcher, which therefore lives through the wait and is still
        // there when the reply is read from it.
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(m_bus.asyncCall(call, fileManagerTimeoutMs));
        // A call that has already ended is read at once; only one still under way is waited for.
        if (!watcher->isFinished()) {
            auto finished = qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
            co_await std::move(finished);
        }
        const QDBusPendingReply<> reply = *watcher;
        // The timeout arrives here as an error reply too, so a silent file manager leads to the
        // fallback like a missing one.
        if (!reply.isError()) {
            co_return true;
        }
        cause = reply.error().name() + QStringLiteral(": ") + reply.error().message();
    }
    // No file manager on the bus: the folder in whatever opens folders.
    const QString folder = QFileInfo(filePath).absolutePath();
    // Gets the folder, not the file, since xdg-open would open the file itself: for
    // "/tmp/logs/app.log" it is "/tmp/logs". Success means that the program started; how it ends
    // is not awaited.
    if (m_launch(QStringLiteral("xdg-open"), {folder})) {
        co_return true;
    }
    MyLogger::log(std::make_exception_ptr(std::runtime_error(
                      ("The file manager did not answer (" + cause + "), and xdg-open could not be started")
                          .toStdString())),
                  QStringLiteral("Could not show the exported log file in its folder"), LogLevel::ERROR,
                  StackTrace::current());
    co_return false;
}
