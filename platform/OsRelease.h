#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The operating system's name as the os-release file gives it (the entry NAME).
//
// The value of NAME in the text of an os-release file, without its enclosing quotes (double quotes
// with their backslash escapes undone, or single quotes); nothing when the text has no such entry or
// its value is empty. A later assignment wins, as in a shell.
std::optional<QString> osReleaseName(QStringView osRelease);

// The files looked at, in order: /etc/os-release, then /usr/lib/os-release.
QStringList defaultOsReleaseFiles();

// The NAME of the first of the files that can be read; "Linux" when that file has no NAME or none of
// them can be read.
QString operatingSystemName(const QStringList& files = defaultOsReleaseFiles());
