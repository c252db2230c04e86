/*
 * Decodes the payload of a JWT and compares its "exp" claim with a given time. Both public
 * functions report bad tokens with one of two fixed messages, which carry nothing of the token.
 */
#include "velumi_api_package/TokenExpiry.h"

#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/src/JsonFields.h"

#include <QByteArray>
#include <QStringList>

namespace {

const QString invalidToken = QStringLiteral("Invalid token");
const QString invalidPayload = QStringLiteral("Invalid payload");

std::optional<QByteArray> decodeBase64Part(const QByteArray& part) {
    // The alphabets differ in "-" and "_" against "+" and "/". Strict decoding makes the first
    // round fail on a "+", so the second gets its turn.
    for (const auto alphabet : {QByteArray::Base64UrlEncoding, QByteArray::Base64Encoding}) {
        auto decoded =
            QByteArray::fromBase64Encoding(part, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            return *decoded;
        }
    }
    return std::nullopt;
}

} // namespace

nlohmann::ordered_json decodeTokenPayload(const QString& token) {
    // Empty parts count: "a.b." has three and passes, "a.b" has two and throws.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        throw FormatError(invalidToken);
    }
    const auto bytes = decodeBase64Part(parts[1].toLatin1());
    if (!bytes) {
        throw FormatError(invalidPayload);
    }
    try {
        return jsonfields::parseObject(*bytes, QStringLiteral("The token payload"));
    } catch (const FormatError&) {
        throw FormatError(invalidPayload);
    }
}

bool isTokenExpired(const QString& token, const QDateTime& now) {
    const auto payload = decodeTokenPayload(token);
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !exp->is_number()) {
        throw FormatError(invalidPayload);
    }
    // "exp" may have a fraction: 1.5 gives 1500 ms, so a `now` of 1500 is not expired and 1501 is.
    const double expiresAtMs = exp->get<double>() * 1000.0;
    return static_cast<double>(now.toMSecsSinceEpoch()) > expiresAtMs;
}
