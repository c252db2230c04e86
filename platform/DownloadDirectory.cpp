/*
 * Runs the user-directory tool as a child process without blocking the event loop and turns its
 * standard output into a path. find() resolves the program, awaits its end within the time limit
 * and passes the bytes to firstLineOfToolOutput(). A missing tool, a timeout or a crash gives an
 * empty result.
 */
#include "platform/DownloadDirectory.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

std::optional<QString> firstLineOfToolOutput(const QByteArray& output) {
    const qsizetype end = output.indexOf('\n');
    // Output without a line break is taken whole; "/home/a/Downloads\r\n" loses both the break and
    // the carriage return.
    QString line = QString::fromLocal8Bit(end < 0 ? output : output.left(end));
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    if (line.isEmpty()) {
        return std::nullopt;
    }
    return line;
}

QCoro::Task<std::optional<QString>> DownloadDirectory::find(std::chrono::milliseconds timeLimit) {
    // Resolved here rather than by QProcess, so that a missing tool ends the lookup at once.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        co_return std::nullopt;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments({QStringLiteral("DOWNLOAD")});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QIODevice::ReadOnly);
    auto finished = qCoro(*process).waitForFinished(timeLimit);
    const bool ended = co_await std::move(finished);
    if (!ended || process->exitStatus() != QProcess::NormalExit) {
        // After a timeout the child is still running. The wait after the kill blocks this thread
        // for at most one second.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        co_return std::nullopt;
    }
    co_return firstLineOfToolOutput(process->readAllStandardOutput());
}
