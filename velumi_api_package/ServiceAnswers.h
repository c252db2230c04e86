#pragma once

// The readers of what the service sends and of what it once stored, apart from the requests that
// fetch them: pure functions of the received text, which the fuzzers feed arbitrary bytes. Each throws
// FormatError for a text it cannot read (CryptoError for a bundle that does not open), naming the
// answer and the member.

#include "velumi_api_package/AccountStatus.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/Profile.h"
#include "velumi_api_package/Realm.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// GET "/api/realm": {"data": {the realm}}.
Realm realmFromAnswer(const QByteArray& body);

// GET "/api/user/status": {"data": true or false}.
AccountStatus accountStatusFromAnswer(const QByteArray& body);

// GET "/api/profile": {"data": [the profiles]}.
QList<Profile> profileListFromAnswer(const QByteArray& body);

// POST "/api/profile/<name>": {"data": {the profile, "data": the PKCS#12 bundle in Base64, "identity",
// "radiusCN", "radiusCA": Base64 of a PKCS#12 bundle without password}}. The RADIUS CA is every
// certificate of its bundle, in the bundle's order, as one PEM text.
PFXProfile newProfileFromAnswer(const QByteArray& body);

// The RADIUS server's CA certificates from the Base64 text of a PKCS#12 bundle without password: every
// certificate it holds, in the bundle's order, as one PEM text. A server certificate issued by an
// intermediate CA verifies only when the CA file holds the whole chain, so none of them may be dropped.
QString radiusCaFromBundle(const QString& base64);

// The keyring record "cert" of earlier versions: {"client_cert": Base64 of a PKCS#12 bundle,
// "identity", "ca": the CA certificate's Base64 without its PEM markers}.
struct LegacyCertificateRecord {
    QByteArray bundle;
    QString identity;
    QString ca;
};
LegacyCertificateRecord legacyCertificateRecordFromJson(const QString& record);

// The claim "pairwise_id" of an ID token; nothing when the token cannot be decoded or the claim is
// missing or null. A claim of another type throws FormatError.
std::optional<QString> pairwiseIdOf(const QString& idToken);
