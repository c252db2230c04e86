/*
 * Reads the NAME entry out of os-release text. operatingSystemName() picks the first file that
 * opens, osReleaseName() scans its lines, and unquote() reduces the value to plain text.
 */
#include "platform/OsRelease.h"

#include <QFile>

namespace {

// The value of an assignment: "..." with \" \\ \$ \` unescaped, '...' taken as it stands, else the rest
// of the line without its surrounding blanks (an unquoted "NAME=Debian GNU/Linux" keeps its words).
QString unquote(QStringView value) {
    value = value.trimmed();
    // The size check keeps a lone quote character, which is both front and back, from being sliced
    // to a negative length.
    if (value.size() >= 2 && value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\'')) {
        return value.sliced(1, value.size() - 2).toString();
    }
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"')) {
        QString text;
        const auto inner = value.sliced(1, value.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            // A backslash is dropped only before one of the four escapable characters: A\$B
            // becomes A$B, while a\nb keeps its backslash. One at the very end has no successor
            // and is kept.
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size() &&
                QStringView(u"\"\\$`").contains(inner[i + 1])) {
                ++i;
            }
            text += inner[i];
        }
        return text;
    }
    return value.toString();
}

} // namespace

std::optional<QString> osReleaseName(QStringView osRelease) {
    std::optional<QString> name;
    for (const auto line : osRelease.split(QLatin1Char('\n'))) {
        const auto trimmed = line.trimmed();
        // Matched at the start of the line, so PRETTY_NAME= does not count.
        if (!trimmed.startsWith(QLatin1String("NAME="))) {
            continue;
        }
        auto value = unquote(trimmed.sliced(5));
        // An empty value also clears the name found earlier: NAME=A followed by NAME= gives
        // nothing.
        name = value.isEmpty() ? std::nullopt : std::optional<QString>(std::move(value));
    }
    return name;
}

QStringList defaultOsReleaseFiles() {
    return {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")};
}

QString operatingSystemName(const QStringList& files) {
    for (const auto& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            continue;
        }
        return osReleaseName(QString::fromUtf8(file.readAll())).value_or(QStringLiteral("Linux"));
    }
    return QStringLiteral("Linux");
}
