#pragma once

#include "velumi_connect_desktop/actions/ConnectionCheck.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class Api;
class AppLocalizations;
class LogsProvider;

// The connection check as the screens start it: NetworkManager through its module, the system journal
// through journalctl, the service through the app's client; and its report for the helpdesk with the
// stored log. Never throws.
class ConnectionCheckAction {
public:
    ConnectionCheckAction(Api& api, const LogsProvider& logs);
    ~ConnectionCheckAction();
    ConnectionCheckAction(const ConnectionCheckAction&) = delete;
    ConnectionCheckAction& operator=(const ConnectionCheckAction&) = delete;

    // Runs every check with the texts of the given language.
    QCoro::Task<ConnectionCheckReport> run(std::shared_ptr<const AppLocalizations> texts) const;

    // "Save a report for the helpdesk" (HelpdeskReport::save): the path of the file, or nothing.
    QCoro::Task<std::optional<QString>> saveReport(ConnectionCheckReport report) const;

private:
    // What asks NetworkManager and the journal (behind a pointer, so that this header names no Wi-Fi
    // type for the screens).
    struct Sources;

    Api& m_api;
    const LogsProvider& m_logs;
    const std::unique_ptr<const Sources> m_sources;
};
