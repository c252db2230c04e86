/*
 * Fetches the realm settings and turns them into a typed record. The request passes its body to
 * realmFromAnswer, which unwraps the "data" object and comes back to fromJson for the members.
 */
#include "velumi_api_package/Realm.h"

#include "velumi_api_package/Api.h"
#include "velumi_api_package/ServiceAnswers.h"
#include "velumi_api_package/ServiceUrl.h"
#include "velumi_api_package/VelumiApiException.h"
#include "velumi_api_package/src/JsonFields.h"

Realm Realm::fromJson(const nlohmann::ordered_json& data) {
    using namespace jsonfields;
    const QString record = QStringLiteral("Realm");
    Realm realm;
    realm.realmName = requireString(data, "realmName", record);
    realm.displayName = requireString(data, "displayName", record);
    const QString logo = requireString(data, "logoURI", record);
    // The member itself is required, but an empty text becomes nothing, so callers need to test
    // only the optional.
    if (!logo.isEmpty()) {
        realm.logoURI = logo;
    }
    realm.maxProfiles = requireInteger(data, "maxProfiles", record);
    realm.maxValid = requireInteger(data, "maxValid", record);
    return realm;
}

QCoro::Task<Realm> Realm::getRealmSettings(Api& api) {
    const QUrl url = serviceUrl(api.apiUri(), QStringLiteral("/api/realm"));
    const HttpResponse response = co_await api.get(url);
    // The shared status rule is not used here, so a 404 and a 503 end in the same exception and
    // the error body is not decoded.
    if (response.statusCode != 200) {
        throw VelumiApiException(ExceptionType::unknownFailure,
                                 QStringLiteral("getRealmSettings status code was not 200"));
    }
    co_return realmFromAnswer(response.body.toUtf8());
}
