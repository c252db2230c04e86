#pragma once

#include "velumi_connect_desktop/actions/RealmUserData.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>

class Api;

// The account page's data: the realm's settings with the profile count and the account status, the
// pairwise identifier of the sign-in, and the realm's logo.
class AccountActions {
public:
    explicit AccountActions(Api& api);

    // Fetches the realm's settings, then the user's profiles, then the account status, one after the
    // other, and combines them. Fails with what the service client throws.
    QCoro::Task<RealmUserData> fetchRealmUserData();

    // The claim "pairwise_id" of the ID token; nothing without one, or when the claim is no text.
    std::optional<QString> pairwiseId() const;

    // The logo at `uri` as a data: URL, through the service client's HTTP client (RealmLogoLoader's
    // rules); an empty URL, logged as a warning, when it cannot be had.
    QCoro::Task<QUrl> loadLogo(QUrl uri);

    // "Exception was velumi type: <type>, with description <description>" for a failure of the
    // service, nothing for another failure.
    static std::optional<QString> serviceFailureNote(const std::exception_ptr& failure);

private:
    Api& m_api;
};
