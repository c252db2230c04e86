/*
 * Resets the app in a fixed order: the client's session in memory, then the whole keyring, then
 * the eduroam connection. Each later step runs only if the keyring was emptied, and the outcome
 * names the step that failed.
 */
#include "velumi_connect_desktop/actions/ResetAction.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_wifi/VelumiWifi.h"

ResetAction::ResetAction(Api& api)
    : m_api(api) {}

QCoro::Task<ResetAction::Outcome> ResetAction::run() {
    // First the client: no request, renewal or sign-in that started before the reset may store
    // anything once the keyring has been emptied.
    m_api.resetSession();
    std::exception_ptr failure;
    try {
        auto removal = SecretStore::removeAll();
        co_await std::move(removal);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Error resetting the app"), LogLevel::ERROR,
                      StackTrace::current());
        // Ends the run before the Wi-Fi step, so the eduroam connection stays while the keyring
        // still has its data.
        co_return Outcome::keyringFailed;
    }
    // The failure is still null here, because a keyring failure has already returned, so the
    // variable can serve this step too.
    try {
        auto removal = VelumiWifi::removeWifi();
        co_await std::move(removal);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        MyLogger::log(failure, QStringLiteral("Error removing the eduroam connection"), LogLevel::ERROR,
                      StackTrace::current());
        co_return Outcome::wifiRemovalFailed;
    }
    co_return Outcome::done;
}
