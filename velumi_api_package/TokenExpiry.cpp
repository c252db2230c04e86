/*
 * Decodes the payload of a three-part token and compares its "exp" claim with a given time. The
 * signature is not checked, so a result says what the token claims, not that it is genuine.
 */
#include "velumi_api_package/TokenExpiry.h"

#include "platform/SecretMemory.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/src/JsonFields.h"

#include <QByteArray>
#include <QStringList>

namespace {

const QString invalidToken = QStringLiteral("Invalid token");
const QString invalidPayload = QStringLiteral("Invalid payload");

std::optional<QByteArray> decodeBase64Part(const QByteArray& part) {
    // The alphabets differ only in "-" and "_" against "+" and "/". A part with none of these
    // decodes in the first round; one mixing both kinds fails in both.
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
    // The token's parts are not copied out as texts: the payload's and signature's text identify it.
    const qsizetype first = token.indexOf(QLatin1Char('.'));
    // Exactly two dots are required: "a.b.c" gives 1 and 3 and so the part "b", while "a.b" and
    // "a.b.c.d" are refused.
    const qsizetype second = first < 0 ? -1 : token.indexOf(QLatin1Char('.'), first + 1);
    if (second < 0 || token.indexOf(QLatin1Char('.'), second + 1) >= 0) {
        throw FormatError(invalidToken);
    }
    QByteArray part = QStringView(token).mid(first + 1, second - first - 1).toLatin1();
    const WipeOnExit wipePart(part);
    auto bytes = decodeBase64Part(part);
    if (!bytes) {
        throw FormatError(invalidPayload);
    }
    const WipeOnExit wipeBytes(*bytes);
    try {
        return jsonfields::parseObject(*bytes, QStringLiteral("The token payload"));
    } catch (const FormatError&) {
        // The parser's message is replaced by the fixed one, so both payload failures look alike
        // to callers.
        throw FormatError(invalidPayload);
    }
}

bool isTokenExpired(const QString& token, const QDateTime& now) {
    const auto payload = decodeTokenPayload(token);
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !exp->is_number()) {
        throw FormatError(invalidPayload);
    }
    // "exp" counts seconds, the clock milliseconds: 1000 becomes 1000000. A token is still valid
    // at exactly that millisecond and expired one later. Using double also keeps fractional
    // values.
    const double expiresAtMs = exp->get<double>() * 1000.0;
    return static_cast<double>(now.toMSecsSinceEpoch()) > expiresAtMs;
}
