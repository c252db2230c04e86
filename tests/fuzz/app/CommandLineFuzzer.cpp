// The program's command line, fed arbitrary arguments (the input split at NUL bytes). Every outcome is
// either a command or an error text; an error text is one of the program's own messages and names at
// most a plain option name or a URL scheme, never anything else of an argument; a URL taken is a valid
// velumi: URL.
//
//   build-fuzz/tests/fuzz/app/fuzz_command_line -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "velumi_connect_desktop/CommandLine.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdio>

namespace {

// The messages, with a named option or scheme replaced by N and a count by 9.
const QStringList& knownErrors() {
    static const QStringList texts{
        QStringLiteral("The options are not valid: an option takes no value, or misses one."),
        QStringLiteral("Unknown option \"N\"."),
        QStringLiteral("Unknown option."),
        QStringLiteral("Only one URL may be given, not 9 arguments."),
        QStringLiteral("--check-expiry and --status cannot be combined."),
        QStringLiteral("--json only goes with --status."),
        QStringLiteral("--check-expiry and --status take no URL."),
        QStringLiteral("The argument is not a valid velumi: URL (its scheme: \"N\")."),
        QStringLiteral("The argument is not a velumi: URL."),
    };
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments{QStringLiteral("velumi-desktop")};
    if (!input.isEmpty()) {
        for (const QByteArray& part : input.split('\0')) {
            arguments << QString::fromUtf8(part);
        }
    }
    const CommandLine commandLine(arguments);
    const bool invalid = commandLine.command() == CommandLine::Command::invalid;
    fuzzcheck::check(invalid == !commandLine.errorText().isEmpty());
    if (invalid) {
        static const QRegularExpression name(QStringLiteral("\"[A-Za-z][A-Za-z0-9+.-]{0,31}\""));
        static const QRegularExpression count(QStringLiteral("not [0-9]+ arguments"));
        QString shape = commandLine.errorText();
        shape.replace(name, QStringLiteral("\"N\"")).replace(count, QStringLiteral("not 9 arguments"));
        if (!knownErrors().contains(shape)) {
            std::fprintf(stderr, "unknown error text: %s\n", qPrintable(commandLine.errorText()));
        }
        fuzzcheck::check(knownErrors().contains(shape));
        fuzzcheck::check(!commandLine.url().has_value());
    }
    if (const auto url = commandLine.url()) {
        fuzzcheck::check(url->isValid());
        fuzzcheck::check(url->scheme().compare(QLatin1String("velumi"), Qt::CaseInsensitive) == 0);
        fuzzcheck::check(commandLine.command() == CommandLine::Command::startApp);
    }
    return 0;
}
