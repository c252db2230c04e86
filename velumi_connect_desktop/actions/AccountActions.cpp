/*
 * Collects what the account page shows and turns failures into something it can display. The three
 * service requests run in sequence in one coroutine, while a missing identifier or logo ends in an
 * empty value instead of an exception. The object keeps just a reference to the client, which has
 * to outlive it and its running coroutines.
 */
#include "velumi_connect_desktop/actions/AccountActions.h"

#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/AccountStatus.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/Profile.h"
#include "velumi_api_package/Realm.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_connect_desktop/actions/FailureKind.h"
#include "velumi_connect_desktop/actions/RealmLogoLoader.h"

AccountActions::AccountActions(Api& api)
    : m_api(api) {}

QCoro::Task<RealmUserData> AccountActions::fetchRealmUserData() {
    // The client outlives every fetch; this object may go first (its owner's end).
    Api& api = m_api;
    // Each request starts after the one before it has finished, so if one throws, the later ones
    // are not sent and the caller gets that exception.
    auto realmRequest = Realm::getRealmSettings(api);
    const Realm realm = co_await std::move(realmRequest);
    auto profilesRequest = Profile::getUserProfiles(api);
    const QList<Profile> profiles = co_await std::move(profilesRequest);
    auto statusRequest = AccountStatus::getUserAccountStatus(api);
    const AccountStatus status = co_await std::move(statusRequest);
    co_return RealmUserData::fromRealm(status.restricted, profiles.size(), realm);
}

std::optional<QString> AccountActions::pairwiseId() const {
    try {
        return m_api.getPairwiseID();
    } catch (const FormatError&) {
        // A claim that is not a text: shown as absent.
        return std::nullopt;
    }
}

QCoro::Task<QUrl> AccountActions::loadLogo(QUrl uri) {
    // The loader and the by-value `uri` live in the coroutine's frame, so both survive while the
    // load is suspended.
    RealmLogoLoader loader(m_api.httpClient());
    try {
        auto loading = loader.load(uri);
        co_return co_await std::move(loading);
    } catch (const std::exception& error) {
        MyLogger::warning(QStringLiteral("Could not load the realm logo from %1: %2")
                              .arg(uri.toDisplayString(), QString::fromUtf8(error.what())));
    }
    // Reached after the catch block has logged the failure; a successful load has already returned
    // above.
    co_return QUrl();
}

std::optional<QString> AccountActions::serviceFailureNote(const std::exception_ptr& failure) {
    if (const auto error = failureAs<VelumiApiException>(failure)) {
        return QStringLiteral("Exception was velumi type: %1, with description %2")
            .arg(toString(error->type()), error->description());
    }
    return std::nullopt;
}
