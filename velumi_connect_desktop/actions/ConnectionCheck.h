#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Api;
class AppLocalizations;
class ConnectionFactsReader;
class SystemJournal;

// One check of the connection check.
struct ConnectionCheckItem {
    enum class Id {
        networkManager = 1, // NetworkManager runs; its version and how it passes files to the supplicant
        connection,         // exactly one eduroam connection, for this user, with the profile's settings
        files,              // its files: there, private, the app's; certificate, key and key password
        caFile,             // the CA file starts with the root that anchors the chain
        validity,           // the certificate is valid now, and the clock is right
        serviceStatus,      // the service still holds the profile (not revoked)
        lastActivation,     // how the last connection attempt ended
    };
    enum class Result { passed, failed, couldNotCheck };
    // What the app can do about a failure.
    enum class Fix { none, reinstall, requestNew, setClockAutomatically, contactHelpdesk };

    Id id = Id::networkManager;
    Result result = Result::couldNotCheck;
    QString cause;       // a fixed English word naming what was found, e.g. "keyWrongPassword"
    QString title;       // in the display language
    QString explanation; // in the display language
    Fix fix = Fix::none;
    QString resultText; // the result in the display language
    QString fixText;    // the fix's button text in the display language; empty without a fix
    QString detail;     // for a helpdesk: what exactly was found, in English; mostly empty

    bool operator==(const ConnectionCheckItem&) const = default;
};

// The outcome of a connection check: the seven checks in order.
struct ConnectionCheckReport {
    QList<ConnectionCheckItem> items;
    QString networkManagerVersion; // empty when NetworkManager could not be asked
    bool networkManagerUnreachable = false;
    bool keyringUnreachable = false;

    bool allPassed() const;
    bool anyFailed() const;
    const ConnectionCheckItem& item(ConnectionCheckItem::Id id) const;
};

// Fixed English names for the command line's JSON and the helpdesk report.
QString checkIdName(ConnectionCheckItem::Id id);
QString checkResultName(ConnectionCheckItem::Result result);
QString checkFixName(ConnectionCheckItem::Fix fix);

// The report for people: one block per check ("[result] title", the explanation, the fix), in the
// display language the report was made in.
QString connectionCheckText(const ConnectionCheckReport& report);
// The report as one JSON object on one line: "networkManagerVersion", "networkManagerUnreachable",
// "keyringUnreachable", "allPassed" and "checks", an array of {"check", "result", "cause", "title",
// "explanation", "fix", "detail"} with the fixed names above.
QByteArray connectionCheckJson(const ConnectionCheckReport& report);

// "Why doesn't eduroam connect?": checks the eduroam connection, its files and certificates, the
// clock, the profile at the service and the last connection attempt, and says in the display language
// what it found and what can be done. Reads NetworkManager, the keyring, the service (when it can be
// reached) and the system journal (when the user may read it); changes nothing. No secret appears in
// its report or its log.
class ConnectionCheck {
public:
    ConnectionCheck(Api& api, const ConnectionFactsReader& networkManager, const SystemJournal& journal,
                    std::shared_ptr<const AppLocalizations> texts);

    // Runs every check; `now` is this computer's clock. Never throws: what could not be asked is
    // "could not check" (NetworkManager and the keyring are also flagged in the report).
    QCoro::Task<ConnectionCheckReport> run(QDateTime now) const;

private:
    struct Inputs;
    QString translated(const char* text) const;
    ConnectionCheckItem item(ConnectionCheckItem::Id id) const;
    ConnectionCheckItem checkNetworkManager(const Inputs& inputs) const;
    ConnectionCheckItem checkConnection(const Inputs& inputs) const;
    ConnectionCheckItem checkFiles(const Inputs& inputs) const;
    ConnectionCheckItem checkCaFile(const Inputs& inputs) const;
    ConnectionCheckItem checkValidity(const Inputs& inputs, const QDateTime& now) const;
    ConnectionCheckItem checkServiceStatus(const Inputs& inputs) const;
    ConnectionCheckItem checkLastActivation(const Inputs& inputs) const;

    Api& m_api;
    const ConnectionFactsReader& m_networkManager;
    const SystemJournal& m_journal;
    std::shared_ptr<const AppLocalizations> m_texts;
};
