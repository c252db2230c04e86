#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>

// The payload of a JWT: the second of its three "."-separated parts, Base64url or Base64 with or
// without padding, holding a UTF-8 JSON object. The signature is not checked. Throws FormatError
// "Invalid token" when the token does not have three parts and "Invalid payload" when the payload
// is no JSON object.
nlohmann::ordered_json decodeTokenPayload(const QString& token);

// True when `now` is after the instant "exp" seconds after 1970-01-01T00:00:00Z; a token that
// expires exactly now is not expired yet. There is no allowance for clock skew. Throws what
// decodeTokenPayload throws, and FormatError "Invalid payload" when "exp" is missing or no number.
bool isTokenExpired(const QString& token, const QDateTime& now = QDateTime::currentDateTimeUtc());
