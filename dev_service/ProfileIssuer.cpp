/*
 * Generates a key, has the client CA certify it, adds the matching record to the profile store and
 * returns all three together. The record is added only once the certificate exists, so a failure
 * before that leaves no profile behind.
 */
#include "dev_service/ProfileIssuer.h"

#include "dev_service/DemoAccount.h"
#include "dev_service/Encoding.h"

#include <algorithm>

namespace devservice {

IssuedProfile issueProfile(ServiceContext& context, const std::string& userId, const std::string& name,
                           const std::string& deviceType, bool authable) {
    auto key = generateRsaKey();
    const auto now = std::chrono::system_clock::now();
    const auto serial = newSerialHex();
    const auto identity = serial + "@" + demo::realmName;
    // A profile issued as already expired still starts before it ends; one that starts later (a
    // computer's clock behind its start) ends after it starts.
    const auto& scenario = context.scenario.get();
    const auto day = std::chrono::hours(24);
    // With a validity of 30 days and no delayed start this is a minute ago. With a validity of -1
    // day it is 25 hours ago, an hour before the end.
    const auto notBefore = scenario.profileStartDays > 0
                               ? now + day * scenario.profileStartDays
                               : std::min(now - std::chrono::minutes(1),
                                          now + day * scenario.profileValidityDays - std::chrono::hours(1));
    // The end moves only for a late start: a start in 40 days with a validity of 30 ends in 40
    // days and one hour.
    const auto notAfter =
        std::max(now + day * scenario.profileValidityDays, notBefore + std::chrono::hours(1));
    CertificateRequest request{.commonName = identity,
                               .kind = CertificateRequest::Kind::tlsClient,
                               .dnsNames = {},
                               .ipAddresses = {},
                               .notBefore = notBefore,
                               .notAfter = notAfter,
                               .serialHex = serial};
    auto certificate = context.clientCa.issue(request, key.get());
    const auto created = isoTime(now);
    // The expiry is read back from the certificate, so the record states what was signed.
    ProfileRecord record{.serial = serial,
                         .userId = userId,
                         .name = name,
                         .creationTime = created,
                         .expirationTime = isoTime(notAfterOf(certificate.get())),
                         .authable = authable,
                         .lastLogin = created,
                         .deviceType = deviceType,
                         .owner = demo::email,
                         .identity = identity};
    // The store must get the record before the move below empties it.
    context.profiles.add(record);
    return IssuedProfile{std::move(record), std::move(key), std::move(certificate)};
}

} // namespace devservice
