#pragma once

// The pure steps of the web sign-in (OAuth 2.0 authorisation code with PKCE): the code challenge,
// the authorize URL, the checks of the callback URL, and the certificate text of the certificate grant.

#include "velumi_api_package/src/FormEncoding.h"

#include <QString>
#include <QUrl>

// The PKCE challenge of method "S256": SHA-256 of the verifier's ASCII bytes, Base64url without "="
// (43 characters).
QString codeChallengeS256(const QString& verifier);

// "https://" + the authority of `authUri` + "/oauth/authorize", with the parameters form-encoded as its
// query in the given order.
QUrl authorizeUrl(const QUrl& authUri, const FormFields& parameters);

// Checks the URL with which the sign-in window came back, in this order, and gives its "code":
//  - "state" missing or other than `expectedState` (compared in constant time): PlainException
//    "Invalid state parameter";
//  - an "error" parameter: SignInRefusedError, a PlainException "Error during authentication: " + its value (at most
//    200 characters, control characters as spaces);
//  - no "code" parameter: PlainException "No code parameter in response".
QString checkSignInCallback(const QUrl& callback, const QString& expectedState);

// Checks that the ID token of the token answer belongs to this sign-in: its "nonce" claim must be the
// nonce that the authorize URL carried, so that an ID token issued for another sign-in (replayed or
// injected) is refused. Throws PlainException "Invalid nonce in the ID token" when the claim is
// missing or different (compared in constant time), and what decodeTokenPayload throws when the token cannot
// be read.
void checkIdTokenNonce(const QString& idToken, const QString& expectedNonce);

// A certificate PEM without its texts "-----BEGIN CERTIFICATE-----" and "-----END CERTIFICATE-----";
// everything else, line breaks included, stays.
QString withoutCertificateMarkers(QString pem);
