#pragma once

#include <QString>
#include <sys/types.h>

// What another process runs, as far as this one can see it (/proc/PID/exe).
struct ProcessExecutable {
    enum class Visibility {
        // `path` is the executable's absolute path; a file replaced since the process started (a
        // package update) is named by its path without the kernel's " (deleted)".
        shown,
        // The process is not dumpable (a release build of this program makes itself so): the kernel
        // hides the link from other processes of the same user. `name` is its command name
        // (/proc/PID/comm), which the process itself can change.
        hidden,
        // No such process, or nothing readable of it.
        unknown,
    };

    Visibility visibility = Visibility::unknown;
    QString path;
    QString name;

    static ProcessExecutable of(pid_t pid);
    // This process's own.
    static ProcessExecutable self();
};
