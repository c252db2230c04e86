/*
 * Finds out why eduroam does or does not work on this computer and reports it as seven checks.
 * run() first gathers the facts into one Inputs object, and then the check functions decide from
 * that object alone, without asking anything themselves. A failure to read NetworkManager, the
 * keyring or the service's list is logged and leaves a gap in Inputs, which the checks have to
 * test for. An undecided check sets just its explanation and leaves the result at the item's
 * default. Titles, result texts and names are looked up in tables by enum value, so the tables and
 * the enums have to keep the same order.
 */
#include "velumi_connect_desktop/actions/ConnectionCheck.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/Profile.h"
#include "velumi_connect_desktop/AppLocalizations.h"
#include "velumi_wifi/ConnectionFacts.h"
#include "velumi_wifi/ConnectionFactsReader.h"
#include "velumi_wifi/EduroamConnectionFacts.h"
#include "velumi_wifi/JournalCauses.h"
#include "velumi_wifi/NetworkManagerVersion.h"
#include "velumi_wifi/SystemJournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>
#include <algorithm>
#include <cstdlib>
#include <iterator>

using Id = ConnectionCheckItem::Id;
using Result = ConnectionCheckItem::Result;
using Fix = ConnectionCheckItem::Fix;

namespace {

// Has to equal the context literal in the QT_TRANSLATE_NOOP marks: a lookup goes by context and
// source text together, so with a different context the marked texts would not be found in the
// catalogue.
constexpr const char* context = "ConnectionCheck";

// Marked for lupdate; translated through the catalogue handed in.
const char* const titles[] = {
    QT_TRANSLATE_NOOP("ConnectionCheck", "NetworkManager"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "eduroam connection"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "Certificate and key files"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "CA certificate file"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "Certificate validity and clock"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "Profile at the service"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "Last connection attempt"),
};

// By Result and by Fix (none has no button).
const char* const resultTexts[] = {
    QT_TRANSLATE_NOOP("ConnectionCheck", "passed"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "failed"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "could not check"),
};
// The null entry keeps the other texts at the index of their Fix value. It must not reach
// translated(), so run() tests for Fix::none before it looks in here.
const char* const fixTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("ConnectionCheck", "Reinstall"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "Request new"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "Set the clock automatically"),
    QT_TRANSLATE_NOOP("ConnectionCheck", "Contact your helpdesk"),
};

// Converted to UTC first, so that two times put side by side in one explanation can be compared:
// 14:30 in a zone two hours ahead of UTC is written as 12:30 UTC. The quotes in the pattern keep
// the letters UTC literal. An invalid time gives an empty string.
QString dateText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
}

// In seconds, the unit of QDateTime::secsTo(), with which checkValidity() compares it.
constexpr qint64 oneDay = 24 * 60 * 60;

} // namespace

// An item that could not be checked makes this false, just as a failed one does. With no items it
// is true.
bool ConnectionCheckReport::allPassed() const {
    return std::all_of(items.begin(), items.end(),
                       [](const auto& item) { return item.result == Result::passed; });
}

// Not the opposite of allPassed(): six passed checks and one that could not be made give false for
// both.
bool ConnectionCheckReport::anyFailed() const {
    return std::any_of(items.begin(), items.end(),
                       [](const auto& item) { return item.result == Result::failed; });
}

// Ids count from 1 and positions from 0, so lastActivation, number 7, is found at position 6. This
// needs a report whose items stand in Id order, as run() builds it.
const ConnectionCheckItem& ConnectionCheckReport::item(Id id) const {
    return items.at(static_cast<int>(id) - 1);
}

// Fixed, untranslated names for the log and the JSON output. Whoever reads those may depend on
// them, so they should not change with the wording of the titles.
QString checkIdName(Id id) {
    static constexpr const char* names[] = {"networkManager", "connection",    "files",         "caFile",
                                            "validity",       "serviceStatus", "lastActivation"};
    // The number of names has to equal the value of lastActivation, 7, or the build stops. It does
    // not notice two names in the wrong order.
    static_assert(std::size(names) == static_cast<std::size_t>(Id::lastActivation));
    return QString::fromLatin1(names[static_cast<int>(id) - 1]);
}

// Result counts from 0, so unlike in checkIdName() nothing is subtracted from the index.
QString checkResultName(Result result) {
    static constexpr const char* names[] = {"passed", "failed", "couldNotCheck"};
    return QString::fromLatin1(names[static_cast<int>(result)]);
}

// Indexed from 0 as well. Fix::none has a name here, although it has no button text, because the
// JSON output writes a fix for each check.
QString checkFixName(Fix fix) {
    static constexpr const char* names[] = {"none", "reinstall", "requestNew", "setClockAutomatically",
                                            "contactHelpdesk"};
    return QString::fromLatin1(names[static_cast<int>(fix)]);
}

// The report for a person to read, in the language of the texts that run() filled in. Each check
// takes two lines, such as "2. [failed] eduroam connection" and the indented explanation, followed
// by the detail in brackets and the fix after an arrow when they are not empty.
QString connectionCheckText(const ConnectionCheckReport& report) {
    QString text;
    for (const ConnectionCheckItem& checked : report.items) {
        // The number goes in first; the second arg() then replaces the remaining three places in a
        // single pass. A percent sign followed by a digit inside a title or an explanation is
        // therefore not mistaken for a place to fill.
        text += QStringLiteral("%1. [%2] %3\n   %4\n")
                    .arg(static_cast<int>(checked.id))
                    .arg(checked.resultText, checked.title, checked.explanation);
        if (!checked.detail.isEmpty()) {
            text += QStringLiteral("   (%1)\n").arg(checked.detail);
        }
        if (!checked.fixText.isEmpty()) {
            text += QStringLiteral("   -> %1\n").arg(checked.fixText);
        }
    }
    return text;
}

// The report for a program to read. The check, result, cause and fix are fixed names, while title
// and explanation are translated, so a reader should decide by the former and merely display the
// latter.
QByteArray connectionCheckJson(const ConnectionCheckReport& report) {
    QJsonArray checks;
    for (const ConnectionCheckItem& checked : report.items) {
        checks.append(QJsonObject{
            {QStringLiteral("check"), checkIdName(checked.id)},
            {QStringLiteral("result"), checkResultName(checked.result)},
            {QStringLiteral("cause"), checked.cause},
            {QStringLiteral("title"), checked.title},
            {QStringLiteral("explanation"), checked.explanation},
            {QStringLiteral("fix"), checkFixName(checked.fix)},
            {QStringLiteral("detail"), checked.detail},
        });
    }
    const QJsonObject object{
        {QStringLiteral("networkManagerVersion"), report.networkManagerVersion},
        {QStringLiteral("networkManagerUnreachable"), report.networkManagerUnreachable},
        {QStringLiteral("keyringUnreachable"), report.keyringUnreachable},
        {QStringLiteral("allPassed"), report.allPassed()},
        {QStringLiteral("checks"), checks},
    };
    // Compact JSON contains no line breaks of its own, so with the newline added a report is
    // exactly one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// What the checks are decided from, gathered first.
struct ConnectionCheck::Inputs {
    // Empty when NetworkManager could not be read. That differs from a value whose `eduroam` list
    // is empty, which means that it answered and has no such connection.
    std::optional<wifi::NetworkManagerFacts> networkManager;
    // Tells an unreadable keyring from one without a profile, since `profile` is empty in both
    // cases.
    bool keyringFailed = false;
    std::optional<PFXProfile> profile;
    // Stays at notAsked when there is no profile to look for, be it that none is stored or that
    // the keyring could not be read.
    enum class Service { notAsked, listed, notListed, unreachable } service = Service::notAsked;
    std::optional<HttpClient::ServerTime> serverTime;
    // An empty optional means that the journal could not be read, an empty list that it was read
    // and holds no finding. checkLastActivation() gives a different result for the two.
    std::optional<QList<wifi::JournalFinding>> journal;

    // The connection the later checks look at: the one of the stored profile (its identity names the
    // serial number) when there is one, else the one with the app's files, else the first.
    const wifi::ConnectionFacts* connection() const {
        // Null tells the caller that there is nothing to look at. Otherwise the pointer leads into
        // this object's own list, so it holds only as long as these Inputs exist and the list is
        // unchanged.
        if (!networkManager || networkManager->eduroam.empty()) {
            return nullptr;
        }
        const auto& all = networkManager->eduroam;
        // An empty serial number is left out because every string contains the empty one, so the
        // first connection would be taken as a match.
        if (profile && !profile->serial.isEmpty()) {
            for (const auto& candidate : all) {
                // A substring test that ignores case: the serial number 0A1F is found in an
                // identity such as "user-0a1f".
                if (candidate.identity.contains(profile->serial, Qt::CaseInsensitive)) {
                    return &candidate;
                }
            }
        }
        // Without a match by serial number, a private key written by the app is the next best sign
        // that a connection belongs to it.
        for (const auto& candidate : all) {
            if (candidate.privateKey.writtenByApp) {
                return &candidate;
            }
        }
        return &all.front();
    }
};

// The client, the reader and the journal are kept as references, so they have to outlive this
// object and a run() that is still going on. The texts are shared and stay alive with it.
ConnectionCheck::ConnectionCheck(Api& api, const ConnectionFactsReader& networkManager,
                                 const SystemJournal& journal, std::shared_ptr<const AppLocalizations> texts)
    : m_api(api)
    , m_networkManager(networkManager)
    , m_journal(journal)
    , m_texts(std::move(texts)) {}

// Takes the English source text, not a finished one. Placeholders such as %1 are filled in after
// the translation, because the catalogue knows the text with the placeholder.
QString ConnectionCheck::translated(const char* text) const {
    return m_texts->translate(context, text);
}

// The common start of a check: number and translated title. The result is left at its default,
// which the undecided branches of the checks rely on, so a check has to set passed or failed
// explicitly.
ConnectionCheckItem ConnectionCheck::item(Id id) const {
    ConnectionCheckItem item;
    item.id = id;
    item.title = translated(titles[static_cast<int>(id) - 1]);
    return item;
}

// The time comes from the caller and is used for the validity check alone. It is taken by value
// because the coroutine still needs it after several suspensions, when a caller's temporary would
// be gone.
QCoro::Task<ConnectionCheckReport> ConnectionCheck::run(QDateTime now) const {
    Inputs inputs;
    // Caught here so that the other sources are still asked; the first check later turns the empty
    // value into a failure of its own.
    try {
        auto reading = m_networkManager.read();
        inputs.networkManager = co_await std::move(reading);
    } catch (...) {
        MyLogger::log(std::current_exception(),
                      QStringLiteral("The connection check could not ask NetworkManager"), LogLevel::WARNING);
    }
    try {
        auto reading = m_api.getLocalUserPFXProfile();
        inputs.profile = co_await std::move(reading);
    } catch (...) {
        inputs.keyringFailed = true;
        MyLogger::log(std::current_exception(),
                      QStringLiteral("The connection check could not read the profile"), LogLevel::WARNING);
    }
    // The profile has to be read before this step, as its serial number is what is looked for in
    // the service's list.
    if (inputs.profile) {
        try {
            auto listing = Profile::getUserProfiles(m_api);
            const QList<Profile> listed = co_await std::move(listing);
            // Both sides go through the same normalisation, so two spellings that it brings to one
            // form count as the same certificate. Comparing the raw strings could report a valid
            // profile as revoked.
            const QString serial = normalSerialNumber(inputs.profile->serial);
            inputs.service =
                std::any_of(listed.begin(), listed.end(),
                            [&](const Profile& p) { return normalSerialNumber(p.serial) == serial; })
                    ? Inputs::Service::listed
                    : Inputs::Service::notListed;
        } catch (...) {
            // Any exception ends here, a missing sign-in as much as a network failure, which is
            // why the explanation in checkServiceStatus() names both. It must not become
            // notListed, because that would tell the user to request a new profile.
            inputs.service = Inputs::Service::unreachable;
            MyLogger::log(std::current_exception(),
                          QStringLiteral("The connection check could not ask the service for the profiles"),
                          LogLevel::WARNING);
        }
    }
    // Read after the service was asked, so that a server time which came with that answer is the
    // one compared with the local clock.
    inputs.serverTime = m_api.httpClient().lastServerTime();
    {
        auto reading = m_journal.read();
        const std::optional<QList<QByteArray>> lines = co_await std::move(reading);
        // When no lines could be had, the journal stays an empty optional and is not turned into
        // an empty list.
        if (lines) {
            inputs.journal = wifi::journalFindings(*lines);
        }
    }

    // From here on nothing is awaited: the report is decided in one go from facts that no longer
    // change.
    ConnectionCheckReport report;
    report.networkManagerUnreachable = !inputs.networkManager;
    report.keyringUnreachable = inputs.keyringFailed;
    if (inputs.networkManager) {
        report.networkManagerVersion = inputs.networkManager->version;
    }
    // The order has to be that of the Ids, because ConnectionCheckReport::item() finds an entry by
    // its number and the text output lists them as they stand.
    report.items = {checkNetworkManager(inputs), checkConnection(inputs),    checkFiles(inputs),
                    checkCaFile(inputs),         checkValidity(inputs, now), checkServiceStatus(inputs),
                    checkLastActivation(inputs)};
    // Result and button texts are filled in here for all the items, so a check function has to set
    // only the enum values. An empty fixText is what makes connectionCheckText() leave out the
    // arrow line.
    for (ConnectionCheckItem& checked : report.items) {
        checked.resultText = translated(resultTexts[static_cast<int>(checked.result)]);
        checked.fixText =
            checked.fix == Fix::none ? QString() : translated(fixTexts[static_cast<int>(checked.fix)]);
    }
    // One log line of fixed names, such as "networkManager=passed connection=failed(missing)". The
    // explanations stay out of it; they are translated, and some contain the user's name.
    QStringList summary;
    for (const ConnectionCheckItem& checked : report.items) {
        summary << checkIdName(checked.id) + QLatin1Char('=') + checkResultName(checked.result) +
                       (checked.cause.isEmpty() ? QString()
                                                : QLatin1Char('(') + checked.cause + QLatin1Char(')'));
    }
    MyLogger::info(QStringLiteral("Connection check: %1").arg(summary.join(QLatin1Char(' '))));
    co_return report;
}

ConnectionCheckItem ConnectionCheck::checkNetworkManager(const Inputs& inputs) const {
    ConnectionCheckItem result = item(Id::networkManager);
    // No answer at all counts as a failure in this check, whereas checkConnection() treats the
    // same gap as undecided. So one cause does not show up as two faults.
    if (!inputs.networkManager) {
        result.result = Result::failed;
        result.cause = QStringLiteral("notRunning");
        result.explanation = translated(QT_TRANSLATE_NOOP(
            "ConnectionCheck",
            "NetworkManager is not running or does not answer, so this computer cannot connect "
            "to eduroam. Restart the computer; if that does not help, contact your helpdesk."));
        result.fix = Fix::contactHelpdesk;
        return result;
    }
    const QString version = inputs.networkManager->version;
    // Reads the leading numbers and ignores a suffix: "1.46.0-2" becomes 1.46.0. A text that does
    // not begin with a number gives a null version.
    const QVersionNumber number = QVersionNumber::fromString(version);
    // A version that cannot be parsed is not called too old. The limit itself lies in
    // supportsDomainMatch(), and the explanation below repeats it as 1.24, so the two have to be
    // changed together.
    if (!number.isNull() && !wifi::supportsDomainMatch(number)) {
        result.result = Result::failed;
        result.cause = QStringLiteral("tooOld");
        result.explanation =
            translated(QT_TRANSLATE_NOOP(
                           "ConnectionCheck",
                           "NetworkManager %1 is too old: eduroam needs version 1.24 or later, which checks "
                           "the name of the network's server. Update the system."))
                .arg(version);
        return result;
    }
    result.result = Result::passed;
    // Both branches mean passed. They differ in how the certificate files reach the Wi-Fi system,
    // which depends on the version.
    result.explanation =
        wifi::handsPrivateFilesAsBlobs(number)
            ? translated(QT_TRANSLATE_NOOP(
                             "ConnectionCheck",
                             "NetworkManager %1 is running. It reads the certificate files itself and hands "
                             "their content to the Wi-Fi system."))
                  .arg(version)
            : translated(QT_TRANSLATE_NOOP(
                             "ConnectionCheck",
                             "NetworkManager %1 is running. It hands the Wi-Fi system the paths of the "
                             "certificate files."))
                  .arg(version);
    return result;
}

// The tests build on each other: first whether there is something to compare with, then whether
// there is exactly one connection, then whom it is for, and last its settings. The first one that
// is not met decides, and later ones may use what earlier ones established.
ConnectionCheckItem ConnectionCheck::checkConnection(const Inputs& inputs) const {
    ConnectionCheckItem result = item(Id::connection);
    // Writes into the `result` outside through the reference and returns a copy of it, so a
    // failing branch is a single return statement.
    const auto fail = [&](const char* cause, const QString& explanation, Fix fix) {
        result.result = Result::failed;
        result.cause = QString::fromLatin1(cause);
        result.explanation = explanation;
        result.fix = fix;
        return result;
    };
    // Has to come before the test for a profile: `profile` is empty after a keyring failure too,
    // and the user would be told that none is installed.
    if (inputs.keyringFailed) {
        result.explanation = translated(QT_TRANSLATE_NOOP(
            "ConnectionCheck",
            "The keyring cannot be read, so the connection cannot be compared with your profile."));
        return result;
    }
    // Tested before NetworkManager, so a missing profile is reported even when NetworkManager
    // cannot be reached.
    if (!inputs.profile) {
        return fail("noProfile",
                    translated(QT_TRANSLATE_NOOP("ConnectionCheck",
                                                 "No eduroam profile is installed on this computer.")),
                    Fix::requestNew);
    }
    if (!inputs.networkManager) {
        result.explanation =
            translated(QT_TRANSLATE_NOOP("ConnectionCheck", "NetworkManager cannot be asked."));
        return result;
    }
    const auto& all = inputs.networkManager->eduroam;
    if (all.empty()) {
        return fail(
            "missing",
            translated(QT_TRANSLATE_NOOP(
                "ConnectionCheck", "There is no eduroam connection for you in NetworkManager. Reinstall "
                                   "the profile.")),
            Fix::reinstall);
    }
    // With none and several ruled out, the front entry below is the only one, and it is also what
    // Inputs::connection() would choose.
    if (all.size() > 1) {
        return fail(
            "several",
            translated(QT_TRANSLATE_NOOP("ConnectionCheck",
                                         "There are %1 eduroam connections; they compete with each other. "
                                         "Reinstalling leaves only the one of this app."))
                .arg(all.size()),
            Fix::reinstall);
    }
    const wifi::ConnectionFacts& connection = all.front();
    const QString& user = inputs.networkManager->userName;
    // The list has to hold this user and nobody else. For the user "u1", the list "u1" passes,
    // while an empty list or "u1" with "u2" fails. A nonzero count of other permissions fails even
    // if the list is right.
    if (connection.permittedUsers != QStringList{user} || connection.otherPermissions != 0) {
        return fail(
            "otherUser",
            translated(QT_TRANSLATE_NOOP("ConnectionCheck",
                                         "The eduroam connection is not set up for you (%1) alone. Reinstall "
                                         "the profile."))
                .arg(user),
            Fix::reinstall);
    }
    // The EAP methods are compared as a whole list, so "tls" next to a second method fails as
    // well. The server name has to equal the profile's exactly, including upper and lower case.
    if (connection.keyManagement != QLatin1String("wpa-eap") ||
        connection.eapMethods != QStringList{QStringLiteral("tls")} ||
        connection.domainMatch != inputs.profile->radiusCN) {
        return fail(
            "settings",
            translated(QT_TRANSLATE_NOOP("ConnectionCheck",
                                         "The eduroam connection does not have the settings of your profile "
                                         "(EAP-TLS, and the server name %1). Reinstall the profile."))
                .arg(inputs.profile->radiusCN),
            Fix::reinstall);
    }
    result.result = Result::passed;
    result.explanation =
        translated(QT_TRANSLATE_NOOP("ConnectionCheck",
                                     "There is exactly one eduroam connection, set up for you, with "
                                     "EAP-TLS and the server name %1."))
            .arg(inputs.profile->radiusCN);
    return result;
}

// Goes from the outside in: the three files themselves, then whether the certificate is the
// profile's, then whether the key opens and fits. A fault at one stage hides those of later
// stages, and the fix is the same for all of them.
ConnectionCheckItem ConnectionCheck::checkFiles(const Inputs& inputs) const {
    ConnectionCheckItem result = item(Id::files);
    const wifi::ConnectionFacts* connection = inputs.connection();
    if (!connection) {
        result.explanation = translated(QT_TRANSLATE_NOOP(
            "ConnectionCheck", "There is no eduroam connection whose files could be checked."));
        return result;
    }
    // Takes the marked source text and translates it here. That is possible because none of these
    // explanations has a placeholder to fill.
    const auto fail = [&](const char* cause, const char* explanation) {
        result.result = Result::failed;
        result.cause = QString::fromLatin1(cause);
        result.explanation = translated(explanation);
        result.fix = Fix::reinstall;
        return result;
    };
    // Each rule over all three files before the next rule: the first rule broken names the fault.
    const struct {
        // A plain function pointer, which a lambda converts to only without captures. A rule can
        // therefore look at nothing but the file it is given.
        bool (*holds)(const wifi::FileFacts&);
        const char* cause;
        const char* explanation;
    } fileRules[] = {
        {[](const wifi::FileFacts& file) { return file.exists && file.readableByUser; }, "fileMissing",
         QT_TRANSLATE_NOOP("ConnectionCheck",
                           "A certificate or key file of the connection is missing or cannot "
                           "be read. Reinstall the profile.")},
        {[](const wifi::FileFacts& file) { return file.privateToUser; }, "fileNotPrivate",
         QT_TRANSLATE_NOOP("ConnectionCheck",
                           "Other users of this computer can read a certificate or key file "
                           "of the connection. Reinstall the profile.")},
        {[](const wifi::FileFacts& file) { return file.writtenByApp; }, "notAppFiles",
         QT_TRANSLATE_NOOP("ConnectionCheck",
                           "The connection uses files that this app did not write. Reinstall the profile.")},
    };
    const wifi::FileFacts* files[] = {&connection->caCert, &connection->clientCert, &connection->privateKey};
    // If other users can read the CA file and the private key is missing, the result is
    // fileMissing, although the CA file stands first in the list: the rule about missing files
    // goes through all three before privacy is looked at.
    for (const auto& rule : fileRules) {
        for (const wifi::FileFacts* file : files) {
            if (!rule.holds(*file)) {
                return fail(rule.cause, rule.explanation);
            }
        }
    }
    // The first two tests protect the third, which reads through both optionals. Serial numbers
    // are normalised on both sides, as in run().
    if (!connection->certificate || !inputs.profile ||
        normalSerialNumber(connection->certificate->serialHex) !=
            normalSerialNumber(inputs.profile->serial)) {
        return fail(
            "otherCertificate",
            QT_TRANSLATE_NOOP("ConnectionCheck",
                              "The client certificate of the connection is not the one of your profile. "
                              "Reinstall the profile."));
    }
    // Of the verdicts listed, opensAndMatches alone leaves the switch and reaches the passed
    // result below. There is no default branch, so a compiler with that warning enabled points out
    // a verdict added later.
    switch (connection->key) {
    case wifi::KeyVerdict::opensAndMatches:
        break;
    case wifi::KeyVerdict::noStoredPassword:
        return fail("noKeyPassword",
                    QT_TRANSLATE_NOOP("ConnectionCheck",
                                      "NetworkManager holds no password for the private key. "
                                      "Reinstall the profile."));
    case wifi::KeyVerdict::wrongPassword:
        return fail("keyPasswordWrong",
                    QT_TRANSLATE_NOOP("ConnectionCheck",
                                      "The private key does not open with the password NetworkManager holds. "
                                      "Reinstall the profile."));
    case wifi::KeyVerdict::doesNotMatch:
        return fail("keyDoesNotMatch",
                    QT_TRANSLATE_NOOP("ConnectionCheck", "The private key does not belong to the client "
                                                         "certificate. Reinstall the profile."));
    case wifi::KeyVerdict::unreadable:
        return fail(
            "keyUnreadable",
            QT_TRANSLATE_NOOP("ConnectionCheck", "The private key cannot be read. Reinstall the profile."));
    }
    result.result = Result::passed;
    result.explanation = translated(QT_TRANSLATE_NOOP(
        "ConnectionCheck", "The files are in place and only you can read them; the certificate "
                           "is your profile's, and its key opens with the stored password."));
    return result;
}

ConnectionCheckItem ConnectionCheck::checkCaFile(const Inputs& inputs) const {
    ConnectionCheckItem result = item(Id::caFile);
    const wifi::ConnectionFacts* connection = inputs.connection();
    // Undecided and not failed, because checkFiles() looks at the same connection and already
    // reports an unreadable CA file as fileMissing.
    if (!connection || !connection->caCert.readableByUser) {
        result.explanation = translated(QT_TRANSLATE_NOOP("ConnectionCheck", "The CA file cannot be read."));
        return result;
    }
    const auto fail = [&](const char* cause, const char* explanation) {
        result.result = Result::failed;
        result.cause = QString::fromLatin1(cause);
        result.explanation = translated(explanation);
        result.fix = Fix::reinstall;
        return result;
    };
    if (connection->usesCaPath) {
        return fail("caPath",
                    QT_TRANSLATE_NOOP("ConnectionCheck",
                                      "The connection names a folder of CA certificates, which newer "
                                      "NetworkManager versions refuse. Reinstall the profile."));
    }
    // Set when something is wrong with the order or the chain of the certificates in the file. Its
    // text becomes the item's detail.
    if (connection->caFileFault) {
        // The returned copy is dropped on purpose: the lambda has already written into `result`,
        // which then gets its detail before it is returned.
        fail("caFileOrder",
             QT_TRANSLATE_NOOP("ConnectionCheck",
                               "The CA file does not start with the root certificate that anchors the chain. "
                               "Newer NetworkManager versions pass only the first certificate on, so the "
                               "network's server cannot be verified. Reinstall the profile."));
        // Passed on without translation, as a technical addition; the text output shows it in
        // brackets under the explanation.
        result.detail = *connection->caFileFault;
        return result;
    }
    result.result = Result::passed;
    result.explanation = translated(QT_TRANSLATE_NOOP(
        "ConnectionCheck", "The CA file starts with the root certificate, and the chain from it "
                           "covers the intermediate certificates."));
    return result;
}

// Separates a wrong clock from an expired certificate, since the two need different fixes. The
// clock is judged first, because the expiry test means little as long as `now` is wrong.
ConnectionCheckItem ConnectionCheck::checkValidity(const Inputs& inputs, const QDateTime& now) const {
    ConnectionCheckItem result = item(Id::validity);
    const wifi::ConnectionFacts* connection = inputs.connection();
    QDateTime notBefore;
    QDateTime notAfter;
    // The certificate in use by the connection goes before the dates stored with the profile,
    // which serve when there is no connection or its certificate is not available.
    if (connection && connection->certificate) {
        notBefore = connection->certificate->notBefore;
        notAfter = connection->certificate->notAfter;
    } else if (inputs.profile) {
        notBefore = inputs.profile->creationTime;
        notAfter = inputs.profile->expirationTime;
    } else {
        result.explanation =
            translated(QT_TRANSLATE_NOOP("ConnectionCheck", "There is no certificate to check."));
        return result;
    }
    const auto fail = [&](const char* cause, const QString& explanation, Fix fix) {
        result.result = Result::failed;
        result.cause = QString::fromLatin1(cause);
        result.explanation = explanation;
        result.fix = fix;
        return result;
    };
    // An invalid date is skipped and not compared. The start itself counts as valid: the check
    // fails only when `now` lies before it.
    if (notBefore.isValid() && now < notBefore) {
        return fail("clockBehindCertificate",
                    translated(QT_TRANSLATE_NOOP(
                                   "ConnectionCheck",
                                   "This computer's clock (%1) is behind the start of your certificate's "
                                   "validity (%2). Set the clock automatically in the system settings."))
                        .arg(dateText(now), dateText(notBefore)),
                    Fix::setClockAutomatically);
    }
    // Has to stand before the expiry test. If the clock runs a year ahead and the certificate has
    // six months left, `now` is past its end, yet the fault is the clock, and a new profile would
    // not help.
    if (inputs.serverTime) {
        // Positive when the service is ahead: 10:00:00 here and 10:05:00 there give 300. Both
        // times belong to the same moment, so the time that has passed since then does not matter.
        const qint64 offset = inputs.serverTime->local.secsTo(inputs.serverTime->server);
        // Either direction counts. An offset of exactly 86400 seconds is still accepted, 86401 is
        // not.
        if (std::llabs(offset) > oneDay) {
            return fail("clockOff",
                        translated(QT_TRANSLATE_NOOP(
                                       "ConnectionCheck",
                                       "This computer's clock is more than a day off the service's clock "
                                       "(%1). Set the clock automatically in the system settings."))
                            .arg(dateText(inputs.serverTime->server)),
                        Fix::setClockAutomatically);
        }
    }
    // The last moment of the validity still counts as valid.
    if (notAfter.isValid() && now > notAfter) {
        return fail("expired",
                    translated(QT_TRANSLATE_NOOP("ConnectionCheck",
                                                 "Your certificate expired on %1. Request a new profile."))
                        .arg(dateText(notAfter)),
                    Fix::requestNew);
    }
    result.result = Result::passed;
    result.explanation =
        translated(QT_TRANSLATE_NOOP("ConnectionCheck",
                                     "Your certificate is valid until %1, and the clock is right."))
            .arg(dateText(notAfter));
    return result;
}

// Needs nothing but what run() learned from the service. The undecided cases set an explanation
// alone, so a computer without a network does not get its profile reported as revoked.
ConnectionCheckItem ConnectionCheck::checkServiceStatus(const Inputs& inputs) const {
    ConnectionCheckItem result = item(Id::serviceStatus);
    switch (inputs.service) {
    case Inputs::Service::notAsked:
        result.explanation = translated(
            QT_TRANSLATE_NOOP("ConnectionCheck", "There is no profile whose status the service could tell."));
        break;
    case Inputs::Service::unreachable:
        result.explanation = translated(QT_TRANSLATE_NOOP(
            "ConnectionCheck",
            "The service could not be asked: it cannot be reached, or you are not signed in."));
        break;
    case Inputs::Service::notListed:
        result.result = Result::failed;
        result.cause = QStringLiteral("revoked");
        result.explanation = translated(QT_TRANSLATE_NOOP(
            "ConnectionCheck", "Your profile is no longer valid at the service: it was revoked "
                               "or has expired. Request a new profile."));
        result.fix = Fix::requestNew;
        break;
    case Inputs::Service::listed:
        result.result = Result::passed;
        result.explanation = translated(
            QT_TRANSLATE_NOOP("ConnectionCheck", "The service still holds your profile as valid."));
        break;
    }
    return result;
}

// Goes through the evidence from the strongest to the weakest: a connection active now, the
// journal's last finding, the reason that a Wi-Fi device gives for its state, and at the end the
// mere absence of findings.
ConnectionCheckItem ConnectionCheck::checkLastActivation(const Inputs& inputs) const {
    ConnectionCheckItem result = item(Id::lastActivation);
    const auto fail = [&](const QString& cause, const char* explanation, Fix fix) {
        result.result = Result::failed;
        result.cause = cause;
        result.explanation = translated(explanation);
        result.fix = fix;
        return result;
    };
    // NetworkManager's own view first: an eduroam connection that is active now.
    const wifi::ConnectionFacts* connection = inputs.connection();
    // Goes before the journal, because a failure recorded earlier says nothing against a
    // connection that is up now.
    if (connection && connection->activeState == wifi::activeConnectionActivated) {
        result.result = Result::passed;
        result.explanation =
            translated(QT_TRANSLATE_NOOP("ConnectionCheck", "The eduroam connection is active."));
        return result;
    }
    if (inputs.journal && !inputs.journal->isEmpty()) {
        using wifi::JournalEvent;
        // Just the last finding counts: a refused certificate followed by a successful connection
        // gives passed. This relies on the findings standing in order of time, oldest first.
        switch (inputs.journal->last().event) {
        case JournalEvent::connected:
            // Leaves the switch for the passed result below it; the other events listed return a
            // failure from inside.
            break;
        case JournalEvent::caDoesNotAnchorChain:
            return fail(
                QStringLiteral("caDoesNotAnchorChain"),
                QT_TRANSLATE_NOOP("ConnectionCheck",
                                  "The last attempt failed: the CA certificate does not vouch for the "
                                  "server's certificate chain. Reinstall the profile; if that does not "
                                  "help, contact your helpdesk."),
                Fix::reinstall);
        case JournalEvent::caPathRefused:
            return fail(QStringLiteral("caPathRefused"),
                        QT_TRANSLATE_NOOP("ConnectionCheck",
                                          "The last attempt failed: NetworkManager refuses a folder of CA "
                                          "certificates for a private connection. Reinstall the profile."),
                        Fix::reinstall);
        case JournalEvent::filesUnreadable:
            return fail(
                QStringLiteral("filesUnreadable"),
                QT_TRANSLATE_NOOP("ConnectionCheck",
                                  "The last attempt failed: NetworkManager could not read the connection's "
                                  "files as your user. Reinstall the profile."),
                Fix::reinstall);
        case JournalEvent::secretsRequired:
            return fail(
                QStringLiteral("secretsRequired"),
                QT_TRANSLATE_NOOP("ConnectionCheck",
                                  "The last attempt failed: NetworkManager had no password for the private "
                                  "key. Reinstall the profile."),
                Fix::reinstall);
        case JournalEvent::serverRefusesCertificate:
            return fail(
                QStringLiteral("serverRefusesCertificate"),
                QT_TRANSLATE_NOOP("ConnectionCheck",
                                  "The last attempt failed: the network's server refused your certificate "
                                  "(it does not know its issuer, or the certificate was revoked). Contact "
                                  "your helpdesk."),
                Fix::contactHelpdesk);
        case JournalEvent::serverOldTls:
            return fail(
                QStringLiteral("serverOldTls"),
                QT_TRANSLATE_NOOP("ConnectionCheck",
                                  "The last attempt failed: the network's server speaks only the outdated "
                                  "TLS 1.0 or 1.1. Contact your helpdesk."),
                Fix::contactHelpdesk);
        case JournalEvent::serverNameMismatch:
            return fail(
                QStringLiteral("serverNameMismatch"),
                QT_TRANSLATE_NOOP("ConnectionCheck",
                                  "The last attempt failed: the network's server showed a certificate for "
                                  "another name. Contact your helpdesk."),
                Fix::contactHelpdesk);
        }
        result.result = Result::passed;
        result.explanation =
            translated(QT_TRANSLATE_NOOP("ConnectionCheck", "The last connection attempt succeeded."));
        return result;
    }
    // Reached when the journal could not be read or held no finding. The device's state reason is
    // coarser, so it yields just two causes, and the first device with a matching reason decides.
    if (inputs.networkManager) {
        for (const wifi::WifiDeviceFacts& device : inputs.networkManager->wifiDevices) {
            if (device.stateReason == wifi::deviceReasonNoSecrets) {
                return fail(
                    QStringLiteral("secretsRequired"),
                    QT_TRANSLATE_NOOP("ConnectionCheck",
                                      "The last attempt failed: NetworkManager had no password for the "
                                      "private key. Reinstall the profile."),
                    Fix::reinstall);
            }
            // NetworkManager numbers its supplicant reasons in a row, from disconnect (8) through
            // configuration failed (9) and failed (10) to timeout (11), so the range also takes in
            // the two in the middle.
            if (device.stateReason >= wifi::deviceReasonSupplicantDisconnect &&
                device.stateReason <= wifi::deviceReasonSupplicantTimeout) {
                return fail(QStringLiteral("authenticationFailed"),
                            QT_TRANSLATE_NOOP("ConnectionCheck",
                                              "The last attempt failed while signing in to the network; the "
                                              "system journal tells no more. Contact your helpdesk."),
                            Fix::contactHelpdesk);
            }
        }
    }
    // At this point the journal is readable but without findings, and no device reported a
    // failure. A journal that could not be read must not end here, since its silence proves
    // nothing.
    if (inputs.journal) {
        result.result = Result::passed;
        result.explanation = translated(QT_TRANSLATE_NOOP(
            "ConnectionCheck", "No failed connection attempt was recorded in the last day."));
        return result;
    }
    result.explanation = translated(QT_TRANSLATE_NOOP(
        "ConnectionCheck", "The system journal cannot be read (only members of the groups adm "
                           "and systemd-journal may), and NetworkManager reports no failed "
                           "attempt."));
    return result;
}
