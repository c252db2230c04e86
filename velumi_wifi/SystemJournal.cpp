/*
 * Runs the journal tool as a child process and returns its output split into lines. Permission and
 * the program's presence are checked before the start, and each kind of failure gives the same
 * empty optional, so a caller cannot tell them apart.
 */
#include "velumi_wifi/SystemJournal.h"

#include <QCoroProcess>
#include <QProcess>
#include <QStandardPaths>
#include <grp.h>
#include <memory>
#include <unistd.h>
#include <vector>

QStringList SystemJournal::defaultArguments() {
    return {QStringLiteral("-u"),         QStringLiteral("NetworkManager"),
            QStringLiteral("-u"),         QStringLiteral("wpa_supplicant"),
            QStringLiteral("--since"),    QStringLiteral("-1d"),
            QStringLiteral("-o"),         QStringLiteral("json"),
            QStringLiteral("--no-pager"), QStringLiteral("-q")};
}

SystemJournal::SystemJournal(QString program, QStringList arguments, std::chrono::milliseconds timeLimit)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_timeLimit(timeLimit) {}

bool SystemJournal::userMayRead() {
    if (::geteuid() == 0) {
        return true;
    }
    // A size of 0 only asks for the count; on failure the list stays empty.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups.data()) < 0) {
        groups.clear();
    }
    // POSIX leaves open whether getgroups() includes the effective group, so it is added.
    groups.push_back(::getegid());
    for (const char* name : {"adm", "systemd-journal"}) {
        // A group that this system does not have is passed over.
        if (const group* entry = ::getgrnam(name)) {
            for (const gid_t id : groups) {
                if (id == entry->gr_gid) {
                    return true;
                }
            }
        }
    }
    return false;
}

QCoro::Task<std::optional<QList<QByteArray>>> SystemJournal::read() const {
    const QString program = QStandardPaths::findExecutable(m_program);
    if (!userMayRead() || program.isEmpty()) {
        co_return std::nullopt;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(m_arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // Keeps the tool's error messages out of the JSON lines.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QIODevice::ReadOnly);
    auto finished = qCoro(*process).waitForFinished(m_timeLimit);
    const bool ended = co_await std::move(finished);
    if (!ended || process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // Waits up to a second for the killed process to end before the QProcess is destroyed.
            process->waitForFinished(1000);
        }
        co_return std::nullopt;
    }
    QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
    // The final newline yields an empty last piece: "a\nb\n" splits into three.
    lines.removeAll(QByteArray());
    co_return lines;
}
