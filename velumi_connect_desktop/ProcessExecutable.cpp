/*
 * Reads a process's exe link and command name from /proc and derives from them how much of it can
 * be seen.
 */
#include "velumi_connect_desktop/ProcessExecutable.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

const QString deletedSuffix = QStringLiteral(" (deleted)");

ProcessExecutable read(const QByteArray& procDir) {
    ProcessExecutable executable;
    char target[PATH_MAX];
    const ssize_t length = ::readlink((procDir + "/exe").constData(), target, sizeof target);
    // Saved at once, since opening the file below can overwrite errno.
    const int readError = errno;
    QFile comm(QString::fromLatin1(procDir + "/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
        executable.name = QString::fromUtf8(comm.readAll()).trimmed();
    }
    // readlink cuts a long target without an error, so a completely filled buffer may hold only
    // part of the path and is not accepted.
    if (length > 0 && static_cast<size_t>(length) < sizeof target) {
        executable.visibility = ProcessExecutable::Visibility::shown;
        executable.path = QString::fromLocal8Bit(target, length);
        // "/usr/bin/app (deleted)" becomes "/usr/bin/app".
        if (executable.path.endsWith(deletedSuffix)) {
            executable.path.chop(deletedSuffix.size());
        }
    } else if ((readError == EACCES || readError == EPERM) && !executable.name.isEmpty()) {
        executable.visibility = ProcessExecutable::Visibility::hidden;
    }
    return executable;
}

} // namespace

ProcessExecutable ProcessExecutable::of(pid_t pid) {
    return read("/proc/" + QByteArray::number(pid));
}

ProcessExecutable ProcessExecutable::self() {
    return read("/proc/self");
}
