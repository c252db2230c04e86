/*
 * Builds the action objects around one service client and one log store.
 */
#include "velumi_connect_desktop/actions/AppActions.h"

#include "velumi_wifi/EduroamIdentities.h"

// Members are initialised in declaration order, so `home` can take the finished `deviceProfiles`.
AppActions::AppActions(Api& api, const LogsProvider& logs, Preferences preferences)
    : m_eduroamConnections(std::make_unique<const EduroamIdentities>())
    , signIn(api)
    , deviceProfiles(api, *m_eduroamConnections)
    , home(api, deviceProfiles)
    , account(api)
    , proxySettings(api, std::move(preferences))
    , reset(api)
    , logExport(logs)
    , connectionCheck(api, logs) {}

// Defined here, where EduroamIdentities is a complete type, because the unique_ptr member has to
// delete one.
AppActions::~AppActions() = default;
