/*
 * Loads what the home page shows and decides the state of the profile stored on this computer.
 * load() works strictly in sequence: the fixed wait, the service's list, the stored profile, its
 * refresh, then statusOf() to compare the two. Only a valid profile goes on to the connection and
 * clock checks.
 */
#include "velumi_connect_desktop/actions/HomeActions.h"

#include "my_logger/models/MyLogger.h"
#include "velumi_api_package/Api.h"
#include "velumi_connect_desktop/actions/DeviceProfileActions.h"
#include "velumi_connect_desktop/actions/FixedWait.h"
#include "velumi_connect_desktop/actions/ProxyFaultMessage.h"
#include "velumi_connect_desktop/util/CertificateStart.h"

#include <algorithm>

HomeActions::HomeActions(Api& api, DeviceProfileActions& deviceProfiles)
    : m_api(api)
    , m_deviceProfiles(deviceProfiles) {}

ProfileStatus HomeActions::statusOf(const std::optional<PFXProfile>& localProfile,
                                    const QList<Profile>& profiles) {
    if (!localProfile) {
        return ProfileStatus::None;
    }
    // The serial alone decides. With "7A" stored, a list of "51" and "7A" gives Valid, while a
    // list of only "51", or an empty one, gives Invalid.
    const bool listed = std::any_of(profiles.cbegin(), profiles.cend(), [&](const Profile& profile) {
        return profile.serial == localProfile->serial;
    });
    return listed ? ProfileStatus::Valid : ProfileStatus::Invalid;
}

QCoro::Task<HomeActions::Outcome> HomeActions::load() {
    // The client and the profile actions outlive every load; this object may go first (its owner's end).
    Api& api = m_api;
    DeviceProfileActions& deviceProfiles = m_deviceProfiles;
    std::exception_ptr failure;
    Outcome outcome;
    try {
        auto wait = fixedWait();
        co_await std::move(wait);

        auto fetch = Profile::getUserProfiles(api);
        // Without the list there is nothing to compare with, so a failure here goes to the outer
        // catch before the stored profile is read.
        outcome.content.profiles = co_await std::move(fetch);
        auto read = api.getLocalUserPFXProfile();
        outcome.content.localProfile = co_await std::move(read);
        if (auto& localProfile = outcome.content.localProfile) {
            std::exception_ptr updateFailure;
            // The refresh has its own try so that its failure does not reach the outer catch and
            // cost the page the list already fetched.
            try {
                auto update = localProfile->update(api);
                co_await std::move(update);
            } catch (...) {
                updateFailure = std::current_exception();
            }
            if (updateFailure) {
                MyLogger::log(updateFailure, QStringLiteral("Error updating installed profile"),
                              LogLevel::WARNING);
            }
        }
        Content& content = outcome.content;
        content.profileStatus = statusOf(content.localProfile, content.profiles);
        // "Valid" also needs this computer's part: the eduroam connection of this very profile, and a
        // clock that has reached the certificate's start.
        if (content.profileStatus == ProfileStatus::Valid) {
            auto checking = deviceProfiles.isSetUpHere(*content.localProfile);
            content.setUpHere = co_await std::move(checking);
            // Set only on this path; for None and Invalid both fields stay empty, which differs
            // from a `setUpHere` of false.
            content.notBefore = startInTheFuture(*content.localProfile, QDateTime::currentDateTimeUtc());
        }
        co_return outcome;
    } catch (...) {
        failure = std::current_exception();
    }
    // The content is returned empty even when the list had arrived before the failure. The one
    // exception is read twice, for its meaning to the page and for the proxy's part, and is also
    // passed on whole.
    co_return Outcome{{}, serviceFailureOf(failure), failure, proxyFaultOf(failure)};
}
