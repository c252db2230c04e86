/*
 * Turns received or stored texts into typed records without making any request. Most readers parse
 * the outer object, step into its "data" member and leave the fields to the record's own fromJson.
 * The reader of a new profile also opens the CA bundle, so it can fail with a CryptoError besides
 * a FormatError.
 */
#include "velumi_api_package/ServiceAnswers.h"

#include "velumi_api_package/CryptoError.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/TokenExpiry.h"
#include "velumi_api_package/src/JsonFields.h"
#include "velumi_api_package/src/OpenSslModule.h"

Realm realmFromAnswer(const QByteArray& body) {
    const QString answer = QStringLiteral("The realm answer");
    const auto json = jsonfields::parseObject(body, answer);
    return Realm::fromJson(jsonfields::requireObjectMember(json, "data", answer));
}

AccountStatus accountStatusFromAnswer(const QByteArray& body) {
    return AccountStatus::fromJson(
        jsonfields::parseObject(body, QStringLiteral("The account status answer")));
}

QList<Profile> profileListFromAnswer(const QByteArray& body) {
    const QString answer = QStringLiteral("The profile list");
    const auto json = jsonfields::parseObject(body, answer);
    const auto data = json.find("data");
    // A missing member and one of another type get the same message; an empty array is valid and
    // gives an empty list.
    if (data == json.end() || !data->is_array()) {
        throw FormatError(QStringLiteral("%1: member \"data\" is missing or not an array").arg(answer));
    }
    QList<Profile> profiles;
    for (const auto& element : *data) {
        // One unreadable element throws and discards the whole list, so callers get no partial
        // result.
        profiles.append(Profile::fromJson(element));
    }
    return profiles;
}

QString radiusCaFromBundle(const QString& base64) {
    const auto bundle = QByteArray::fromBase64Encoding(
        base64.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bundle) {
        throw FormatError(QStringLiteral("The new profile: member \"radiusCA\" is not Base64"));
    }
    const Pkcs12Contents contents = OpenSslModule::functions().readPkcs12(*bundle, QString());
    QStringList certificates;
    // The bundle's certificates come in two places, and either may be empty. The main one goes
    // first to keep the order; only when both are empty is the bundle an error.
    if (contents.certificate) {
        certificates << *contents.certificate;
    }
    certificates << contents.otherCertificates;
    if (certificates.isEmpty()) {
        throw CryptoError(QStringLiteral("The CA bundle of the new profile holds no certificate"));
    }
    return certificates.join(QString());
}

PFXProfile newProfileFromAnswer(const QByteArray& body) {
    using namespace jsonfields;
    const QString record = QStringLiteral("The new profile");
    const auto secretJson = parseSecretObject(body, record);
    // A reference into `secretJson`, as is `data` below, so the holder has to stay alive until the
    // last member is read.
    const auto& json = *secretJson;
    const auto& data = requireObjectMember(json, "data", record);
    PFXProfile profile;
    // The CA bundle is opened first, so one that cannot be read ends the call before the device's
    // own bundle is copied out.
    profile.radiusCA = radiusCaFromBundle(requireString(data, "radiusCA", record));
    // The name occurs on two levels: the outer "data" is the profile object, the inner one the
    // Base64 text of its bundle.
    profile.data = requireSecret(data, "data", record);
    profile.identity = requireString(data, "identity", record);
    profile.radiusCN = requireString(data, "radiusCN", record);
    // Replaces only the Profile part; the members set above are kept and `password` stays empty.
    static_cast<Profile&>(profile) = Profile::fromJson(data, record);
    return profile;
}

LegacyCertificateRecord legacyCertificateRecordFromJson(const QString& record) {
    const QString name = QStringLiteral("The legacy certificate record");
    const auto json = jsonfields::parseObject(record.toUtf8(), name);
    LegacyCertificateRecord legacy;
    // The bundle is decoded here, so the record holds raw bytes, while `ca` stays the text it was.
    legacy.bundle = jsonfields::requireBase64(json, "client_cert", name);
    legacy.identity = jsonfields::requireString(json, "identity", name);
    legacy.ca = jsonfields::requireString(json, "ca", name);
    return legacy;
}

std::optional<QString> pairwiseIdOf(const QString& idToken) {
    nlohmann::ordered_json payload;
    // Only the decoding is guarded. The claim is read outside the try block, so that a claim of
    // the wrong type still reaches the caller as a FormatError.
    try {
        payload = decodeTokenPayload(idToken);
    } catch (const FormatError&) {
        return std::nullopt;
    }
    return jsonfields::optionalString(payload, "pairwise_id", QStringLiteral("The ID token"));
}
