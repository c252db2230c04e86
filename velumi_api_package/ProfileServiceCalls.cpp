// The service operations of Profile and PFXProfile. They live apart from the records' JSON
// readers because coroutines cannot be built with the fuzzers' coverage instrumentation (clang 14),
// which the readers need.

#include "platform/SecretStore.h"
#include "velumi_api_package/Api.h"
#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/Profile.h"
#include "velumi_api_package/SecretStoreKeys.h"
#include "velumi_api_package/ServiceAnswers.h"
#include "velumi_api_package/ServiceUrl.h"
#include "velumi_api_package/StatusRule.h"
#include "velumi_api_package/src/JsonFields.h"

namespace {

// Stores the profile unless the session of `generation` was reset meanwhile.
QCoro::Task<> storeDeviceProfile(const PFXProfile& profile, quint64 generation) {
    // This is no coroutine: the JSON is made before the task is returned, so the write works on
    // the profile as it was at the call.
    return SecretStore::write(SecretStoreKeys::userProfile, profile.toSecretJson(), generation);
}

} // namespace

QUrl Profile::profileUrl(const QUrl& apiUri) const {
    // The three-argument form encodes a "/" in the serial and throws for "." or "..", so such a
    // serial fails before a request is sent.
    return serviceUrl(apiUri, QStringLiteral("/api/profile/"), serial);
}

QCoro::Task<QList<Profile>> Profile::getUserProfiles(Api& api) {
    const QUrl url = serviceUrl(api.apiUri(), QStringLiteral("/api/profile"));
    const HttpResponse response = co_await api.get(url);
    // Any status but 200 throws here, so the reader below sees only successful bodies.
    applyStatusRule(response, QStringLiteral("getUserProfiles"));
    co_return profileListFromAnswer(response.body.toUtf8());
}

QCoro::Task<> Profile::setName(Api& api, QString name) {
    if (name.isEmpty()) {
        name = QStringLiteral("No Name");
    }
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    // Building the body as JSON escapes the user's text: a name such as My "PC" is sent as
    // {"name":"My \"PC\""}.
    body["name"] = jsonfields::toUtf8(name);
    const HttpHeaders headers{{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    const HttpResponse response =
        co_await api.put(profileUrl(api.apiUri()), QString::fromStdString(body.dump()), headers);
    applyStatusRule(response, QStringLiteral("setName"));
    // Reached only after a 200, and takes the replaced name too: an empty input leaves "No Name"
    // here.
    this->name = name;
}

QCoro::Task<> Profile::revoke(Api& api) {
    const HttpResponse response = co_await api.delete_(profileUrl(api.apiUri()));
    applyStatusRule(response, QStringLiteral("revoke"));
}

QCoro::Task<PFXProfile> PFXProfile::requestProfile(Api& api, QString name) {
    // Taken before the request is sent. If the session is reset while the answer is awaited, this
    // number is out of date and the late profile is not stored; taken after the await, it would
    // belong to the new session.
    const quint64 generation = SecretStore::writeGeneration();
    const QUrl url = serviceUrl(api.apiUri(), QStringLiteral("/api/profile/"), name);
    const HttpHeaders headers{{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    const QString body =
        QStringLiteral(R"({"format":"pkcs12","deviceType":"Linux","allowAuth":true,"sendRadiusCA":true})");
    HttpResponse response = co_await api.post(url, body, headers);
    // The answer carries the private key's bundle, so the guard stands before the status rule and
    // the reader, both of which can throw.
    const WipeOnExit wipeAnswer(response.body);
    applyStatusRule(response, QStringLiteral("requestProfile (PFX)"));

    const SecretBuffer utf8 = SecretBuffer::fromText(response.body);
    // The byte array only borrows the memory of `utf8`, which therefore has to live until the
    // reader returns.
    const PFXProfile profile =
        newProfileFromAnswer(QByteArray::fromRawData(utf8.view().data(), utf8.view().size()));
    co_await storeDeviceProfile(profile, generation);
    co_return profile;
}

QCoro::Task<> PFXProfile::setName(Api& api, QString name) {
    const quint64 generation = SecretStore::writeGeneration();
    // The qualified call runs the base request rather than this override again. It throws on
    // failure, so the store below is skipped, and it updates `name` first, so the stored record
    // carries the new one.
    co_await Profile::setName(api, std::move(name));
    co_await storeDeviceProfile(*this, generation);
}

QCoro::Task<> PFXProfile::revoke(Api& api) {
    // The service comes first: if it refuses, the exception leaves the keyring records in place
    // and the revocation can be tried again.
    co_await Profile::revoke(api);
    co_await SecretStore::remove(SecretStoreKeys::userProfile);
    co_await SecretStore::remove(SecretStoreKeys::cert);
}

QCoro::Task<> PFXProfile::update(Api& api) {
    const quint64 generation = SecretStore::writeGeneration();
    const HttpResponse response = co_await api.get(profileUrl(api.apiUri()));
    if (response.statusCode != 200) {
        co_return;
    }
    using namespace jsonfields;
    const QString record = QStringLiteral("The profile");
    const auto json = parseObject(response.body.toUtf8(), record);
    const auto& data = requireObjectMember(json, "data", record);
    // Both values are read before either is assigned, so an answer with a good "name" but a
    // malformed "lastLogin" throws without leaving the record half updated.
    const QString newName = requireString(data, "name", record);
    const QDateTime newLastLogin = requireDateTime(data, "lastLogin", record);
    name = newName;
    lastLogin = newLastLogin;
    co_await storeDeviceProfile(*this, generation);
}
