#include "velumi_connect_desktop/actions/ConnectionCheckAction.h"

ConnectionCheckAction::ConnectionCheckAction(Api& api)
    : m_api(api) {}

QCoro::Task<ConnectionCheckReport>
ConnectionCheckAction::run(std::shared_ptr<const AppLocalizations> texts) const {
    const ConnectionCheck check(m_api, m_networkManager, m_journal, std::move(texts));
    auto running = check.run(QDateTime::currentDateTimeUtc());
    co_return co_await std::move(running);
}
