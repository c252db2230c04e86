/*
 * Runs the connection check and saves its helpdesk report, using fact sources that are built once
 * and shared by the runs.
 */
#include "velumi_connect_desktop/actions/ConnectionCheckAction.h"

#include "velumi_connect_desktop/actions/HelpdeskReport.h"
#include "velumi_wifi/ConnectionFactsReader.h"
#include "velumi_wifi/SystemJournal.h"

struct ConnectionCheckAction::Sources {
    ConnectionFactsReader networkManager;
    SystemJournal journal;
};

ConnectionCheckAction::ConnectionCheckAction(Api& api, const LogsProvider& logs)
    : m_api(api)
    , m_logs(logs)
    , m_sources(std::make_unique<const Sources>()) {}

// Defined here, where Sources is a complete type, because the unique_ptr must be able to delete
// it.
ConnectionCheckAction::~ConnectionCheckAction() = default;

QCoro::Task<ConnectionCheckReport>
ConnectionCheckAction::run(std::shared_ptr<const AppLocalizations> texts) const {
    // check lives in this coroutine's frame, so it outlives the run awaited below.
    const ConnectionCheck check(m_api, m_sources->networkManager, m_sources->journal, std::move(texts));
    auto running = check.run(QDateTime::currentDateTimeUtc());
    co_return co_await std::move(running);
}

QCoro::Task<std::optional<QString>> ConnectionCheckAction::saveReport(ConnectionCheckReport report) const {
    return HelpdeskReport::save(m_logs, std::move(report));
}
