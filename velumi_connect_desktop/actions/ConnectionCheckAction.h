#pragma once

#include "velumi_connect_desktop/actions/ConnectionCheck.h"
#include "velumi_wifi/ConnectionFactsReader.h"
#include "velumi_wifi/SystemJournal.h"

#include <QCoroTask>
#include <memory>

class Api;
class AppLocalizations;

// The connection check as the screens start it: NetworkManager through its module, the system journal
// through journalctl, the service through the app's client. Never throws.
class ConnectionCheckAction {
public:
    explicit ConnectionCheckAction(Api& api);

    // Runs every check with the texts of the given language.
    QCoro::Task<ConnectionCheckReport> run(std::shared_ptr<const AppLocalizations> texts) const;

private:
    Api& m_api;
    ConnectionFactsReader m_networkManager;
    SystemJournal m_journal;
};
