/*
 * Runs the account fetch through AccountActions and publishes its progress as flags that listeners
 * read again on changed(). A fetch raises loading and clears the earlier failure flag, then waits;
 * success stores the data, while a failure stores the exception and leaves the old data alone.
 */
#include "velumi_connect_desktop/models/AccountDataProvider.h"

#include "my_logger/core/StackTrace.h"
#include "my_logger/models/MyLogger.h"
#include "velumi_connect_desktop/actions/AccountActions.h"

#include <QPointer>
#include <stdexcept>

AccountDataProvider::AccountDataProvider(AccountActions& actions, QObject* parent)
    : QObject(parent)
    , m_actions(actions) {}

void AccountDataProvider::setIsLoading(bool loading) {
    m_isLoading = loading;
    emit changed();
}

void AccountDataProvider::setHasException(bool failed) {
    m_hasException = failed;
    emit changed();
}

QCoro::Task<> AccountDataProvider::fetchRealmUserData() {
    // The provider may be destroyed while the fetch is suspended, so members are touched after the
    // await only once this pointer is checked.
    const QPointer<AccountDataProvider> self(this);
    setIsLoading(true);
    setHasException(false);
    MyLogger::info(QStringLiteral("Called realm user data fetch"));

    std::exception_ptr failure;
    try {
        auto fetch = m_actions.fetchRealmUserData();
        RealmUserData data = co_await std::move(fetch);
        if (!self) {
            co_return;
        }
        m_realmUserData = std::move(data);
        m_isLoading = false;
        emit changed();
        co_return;
    } catch (const std::logic_error&) {
        // A programming error, not a failure of the service client.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    m_caughtException = failure;
    // Raised before loading ends, so no listener sees a finished fetch without its failure.
    setHasException(true);
    setIsLoading(false);
    MyLogger::log(failure, QStringLiteral("Failed to fetch user data"), LogLevel::ERROR,
                  StackTrace::current());
    emit changed();
}
