#pragma once

#include "velumi_connect_desktop/actions/RealmUserData.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>

// The account data that the account page shows, shared by every screen (the App owns it). It starts
// loading (isLoading true, no data) before any fetch has run; each fetch passes through loading and
// ends loaded (realmUserData set) or failed (hasException, caughtException). A failed fetch keeps the
// data of the last successful one. Every change notifies the listeners (changed()).
class AccountActions;

class AccountDataProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccountDataProvider belongs to the App")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasException READ hasException NOTIFY changed)

public:
    // The data comes through `actions`.
    explicit AccountDataProvider(AccountActions& actions, QObject* parent = nullptr);

    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);
    bool hasException() const { return m_hasException; }
    void setHasException(bool failed);
    // The failure of the last failed fetch (null before any).
    const std::exception_ptr& caughtException() const { return m_caughtException; }
    const std::optional<RealmUserData>& realmUserData() const { return m_realmUserData; }

    // Fetches the realm's settings, then the user's profiles, then the account status, one after the
    // other, and combines them. Failures of the service client end the fetch in the failed state (logged
    // as "Failed to fetch user data"); the task itself fails only for a programming error
    // (std::logic_error). Fetches started while one runs interleave; the last to end sets the state.
    QCoro::Task<> fetchRealmUserData();

signals:
    void changed();

private:
    AccountActions& m_actions;
    bool m_isLoading = true;
    bool m_hasException = false;
    std::exception_ptr m_caughtException;
    std::optional<RealmUserData> m_realmUserData;
};
