/*
 * Turns a request for a profile into a fresh RSA key, a client certificate signed by the service's
 * client CA and a stored record. The serial ties them together: it goes into the certificate,
 * forms the identity used as common name, and is what the store later searches by. The record is
 * added last, so an exception during issuing leaves no entry behind.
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
    // A profile issued as already expired still starts before it ends.
    const auto notAfter = now + std::chrono::hours(24) * context.scenario.get().profileValidityDays;
    // With profileValidityDays at 30 the start is one minute ago; with -1 the end is 24 hours ago
    // and the start 25 hours ago.
    const auto notBefore = std::min(now - std::chrono::minutes(1), notAfter - std::chrono::hours(1));
    CertificateRequest request{.commonName = identity,
                               .kind = CertificateRequest::Kind::tlsClient,
                               .dnsNames = {},
                               .ipAddresses = {},
                               .notBefore = notBefore,
                               .notAfter = notAfter,
                               .serialHex = serial};
    auto certificate = context.clientCa.issue(request, key.get());
    const auto created = isoTime(now);
    // The expiry is read back from the certificate, so the record shows what was signed.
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
    // The store copies the record, which leaves this one free to be moved into the result.
    context.profiles.add(record);
    return IssuedProfile{std::move(record), std::move(key), std::move(certificate)};
}

} // namespace devservice
