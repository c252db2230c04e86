/*
 * Turns the program's arguments into one command, an optional URL and, for a faulty line, an error
 * text. Qt's own options are filtered out first, the parser reads the rest, and the constructor
 * then checks which options may go together. The first fault found ends the construction, so the
 * URL and the JSON flag are set only after the checks that concern them. Messages are built so
 * that argument values do not leak into them.
 */
#include "velumi_connect_desktop/CommandLine.h"

#include "velumi_api_package/Api.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace {

// Options QGuiApplication reads from the command line, with one dash or two.
const QSet<QString>& qtOptionsWithValue() {
    // Names stand without dashes, as optionName() gives them. Each of these also takes the
    // following argument as its value, unless the value is attached with "=".
    static const QSet<QString> names{QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
                                     QStringLiteral("platformtheme"), QStringLiteral("plugin"),
                                     QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
                                     QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
                                     QStringLiteral("display"),       QStringLiteral("style"),
                                     QStringLiteral("stylesheet"),    QStringLiteral("session"),
                                     QStringLiteral("name"),          QStringLiteral("title"),
                                     QStringLiteral("geometry")};
    return names;
}

const QSet<QString>& qtFlags() {
    static const QSet<QString> names{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                     QStringLiteral("nograb"), QStringLiteral("dograb"),
                                     QStringLiteral("sync")};
    return names;
}

// A name that may appear in a message: the text of an option name or a URL scheme, not too long. What
// else an argument holds stays out of every message (a sign-in URL carries its code).
std::optional<QString> printableName(const QString& name) {
    // Anchored as a whole: "$" would also match before a final line break.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]{0,31}")));
    // At most 32 characters, beginning with a letter: "check-expiri" may be shown, while a name
    // holding a space, "%" or "&" gives nothing.
    if (plain.match(name).hasMatch()) {
        return name;
    }
    return std::nullopt;
}

// The parser's complaint, without the values that came with the options.
QString parseError(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    // Parsing can also fail with every name known, as for "--json=1", where a flag is given a
    // value.
    if (unknown.isEmpty()) {
        return QStringLiteral("The options are not valid: an option takes no value, or misses one.");
    }
    const auto name = printableName(unknown.first());
    return name ? QStringLiteral("Unknown option \"%1\".").arg(*name) : QStringLiteral("Unknown option.");
}

QString optionName(const QString& argument) {
    if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-") ||
        argument == QLatin1String("--")) {
        return {};
    }
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // Without "=", indexOf() gives -1 and left(-1) returns the whole name. So "-style=fusion" and
    // "--style" both give "style".
    return name.left(name.indexOf(QLatin1Char('=')));
}

} // namespace

// Walks the arguments once and copies what is not Qt's: "velumi-desktop -platform offscreen
// --status" becomes "velumi-desktop --status". An argument that is no option has an empty name,
// matches neither set and is kept.
QStringList withoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The program's name stays, because the parser expects it first and skips it.
        if (i == 0) {
            kept << argument;
            continue;
        }
        // After "--" everything is positional, so the rest is copied unread, the "--" included,
        // for the parser to see it the same way.
        if (argument == QLatin1String("--")) {
            kept << arguments.mid(i);
            break;
        }
        const QString name = optionName(argument);
        if (qtFlags().contains(name)) {
            continue;
        }
        if (qtOptionsWithValue().contains(name)) {
            if (!argument.contains(QLatin1Char('='))) {
                // When the option is the last argument, this moves past the end and the loop
                // simply stops.
                ++i; // the value follows
            }
            continue;
        }
        kept << argument;
    }
    return kept;
}

// The options of the program, on a parser of their own.
struct CommandLine::Options {
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Shows this help and exits.")};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Shows the version and exits.")};
    QCommandLineOption checkExpiry{
        QStringLiteral("check-expiry"),
        QStringLiteral("Shows a desktop notification when the device profile expires within 14 days or has "
                       "expired, then exits. Opens no window and makes no network request.")};
    QCommandLineOption status{
        QStringLiteral("status"),
        QStringLiteral(
            "Prints whether a session is stored, the device profile and its eduroam connection, "
            "then exits: 0 valid, 1 expires within 30 days, 2 expired, revoked or none, 3 error.")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("With --status: prints one JSON object.")};

    // Both helpText() and the constructor set up their parser here, so the help lists the same
    // options that are accepted.
    explicit Options(QCommandLineParser& parser) {
        parser.setApplicationDescription(QStringLiteral("Sets up this computer for eduroam through velumi."));
        // Makes "-status" mean "--status"; by default Qt would read it as the short options s, t,
        // a and so on.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version, checkExpiry, status, json});
        // This only feeds the help text. The parser accepts any number of positional arguments, so
        // the constructor counts them itself.
        parser.addPositionalArgument(
            QStringLiteral("url"), QStringLiteral("A velumi: address handed over by the desktop (optional)."),
            QStringLiteral("[url]"));
    }
};

QString CommandLine::helpText() {
    QCommandLineParser parser;
    const Options options(parser);
    return parser.helpText();
}

CommandLine::CommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options(parser);
    // The bindings follow the order of the fields in Options. As the fields share one type,
    // reordering them there without changing this line would compile and swap their meanings.
    const auto& [help, version, checkExpiry, status, json] = options;

    // Only records the fault; each caller must return right after it, or later code could
    // overwrite the command.
    const auto fail = [this](const QString& text) {
        m_command = Command::invalid;
        m_errorText = text;
    };
    // parse() reports failure to the caller, whereas process() would print a message and end the
    // program itself.
    if (!parser.parse(withoutQtOptions(arguments))) {
        fail(parseError(parser));
        return;
    }
    // Help, then version, win over the checks below, so "--help --json" shows the help instead of
    // an error. An unknown option has already failed above.
    if (parser.isSet(help)) {
        m_command = Command::help;
        return;
    }
    if (parser.isSet(version)) {
        m_command = Command::version;
        return;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        fail(QStringLiteral("Only one URL may be given, not %1 arguments.").arg(positional.size()));
        return;
    }
    if (parser.isSet(checkExpiry) && parser.isSet(status)) {
        fail(QStringLiteral("--check-expiry and --status cannot be combined."));
        return;
    }
    if (parser.isSet(json) && !parser.isSet(status)) {
        fail(QStringLiteral("--json only goes with --status."));
        return;
    }
    if ((parser.isSet(checkExpiry) || parser.isSet(status)) && !positional.isEmpty()) {
        fail(QStringLiteral("--check-expiry and --status take no URL."));
        return;
    }
    if (!positional.isEmpty()) {
        // Read tolerantly: a browser may hand over a redirect with spaces left unencoded.
        const QUrl url(positional.first());
        // A plain word such as "hello" can be a valid relative URL, but its scheme is empty, so it
        // is refused here and gets the message without a scheme.
        if (!url.isValid() || url.scheme().compare(Api::callbackScheme, Qt::CaseInsensitive) != 0) {
            // Named by its scheme only: the rest may be a sign-in redirect's code.
            const auto scheme = printableName(url.scheme());
            fail(scheme ? QStringLiteral("The argument is not a valid %1: URL (its scheme: \"%2\").")
                              .arg(Api::callbackScheme, *scheme)
                        : QStringLiteral("The argument is not a %1: URL.").arg(Api::callbackScheme));
            return;
        }
        m_url = url;
    }
    // The checks above leave "--json" set only together with "--status".
    m_json = parser.isSet(json);
    // With neither option the command stays startApp, its initial value, with or without a URL.
    if (parser.isSet(checkExpiry)) {
        m_command = Command::checkExpiry;
    } else if (parser.isSet(status)) {
        m_command = Command::status;
    }
}
