#include "velumi_api_package/TokenExpiry.h"

#include "velumi_api_package/FormatError.h"

#include <gtest/gtest.h>

namespace {

QString token(const QByteArray& payloadPart) {
    return QStringLiteral("eyJhbGciOiJub25lIn0.") + QString::fromLatin1(payloadPart) +
           QStringLiteral(".c2ln");
}

QString tokenWithPayload(const QByteArray& json, QByteArray::Base64Options options) {
    return token(json.toBase64(options));
}

const QDateTime expiry = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

// A payload whose Base64 text contains "+" or "/" (Base64url: "-" or "_") and needs padding.
QByteArray payloadWithSpecialCharacters() {
    QByteArray json = R"({"exp":1700000000,"name":"???>>>)";
    for (;;) {
        const QByteArray full = json + "\"}";
        const QByteArray encoded = full.toBase64();
        if (encoded.contains('+') && encoded.contains('/') && full.size() % 3 != 0) {
            return full;
        }
        json += '?';
    }
}

TEST(TokenExpiryTest, AcceptsEveryPayloadEncoding) {
    const QByteArray json = payloadWithSpecialCharacters();
    const std::vector<QByteArray::Base64Options> encodings = {
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals, QByteArray::Base64UrlEncoding,
        QByteArray::Base64Encoding, QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals};
    for (const auto options : encodings) {
        const QString jwt = tokenWithPayload(json, options);
        EXPECT_EQ(decodeTokenPayload(jwt)["exp"], 1700000000) << jwt.toStdString();
        EXPECT_FALSE(isTokenExpired(jwt, expiry)) << jwt.toStdString();
    }
}

TEST(TokenExpiryTest, ExpiresAfterExpNotAtIt) {
    const QString jwt = tokenWithPayload(R"({"exp":1700000000})", QByteArray::Base64UrlEncoding);
    EXPECT_FALSE(isTokenExpired(jwt, expiry.addSecs(-3600)));
    EXPECT_FALSE(isTokenExpired(jwt, expiry));
    EXPECT_TRUE(isTokenExpired(jwt, expiry.addMSecs(1)));
    EXPECT_TRUE(isTokenExpired(jwt, expiry.addSecs(1)));

    const QString fractional = tokenWithPayload(R"({"exp":1700000000.5})", QByteArray::Base64UrlEncoding);
    EXPECT_FALSE(isTokenExpired(fractional, expiry.addMSecs(500)));
    EXPECT_TRUE(isTokenExpired(fractional, expiry.addMSecs(501)));

    const QString zoned = tokenWithPayload(R"({"exp":1700000000})", QByteArray::Base64UrlEncoding);
    EXPECT_FALSE(isTokenExpired(zoned, expiry.toOffsetFromUtc(7200)));
}

TEST(TokenExpiryTest, DefaultsToTheCurrentTime) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_FALSE(isTokenExpired(tokenWithPayload("{\"exp\":" + QByteArray::number(now + 600) + "}", {})));
    EXPECT_TRUE(isTokenExpired(tokenWithPayload("{\"exp\":" + QByteArray::number(now - 1) + "}", {})));
}

TEST(TokenExpiryTest, MalformedTokens) {
    const std::vector<std::pair<QString, const char*>> cases = {
        {QString(), "Invalid token"},
        {QStringLiteral("not-a-jwt"), "Invalid token"},
        {QStringLiteral("a.b"), "Invalid token"},
        {QStringLiteral("a.b.c.d"), "Invalid token"},
        {token(""), "Invalid payload"},
        {token("!!!"), "Invalid payload"},
        {token("e30=\xc3\xa4"), "Invalid payload"},
        {tokenWithPayload("not json", {}), "Invalid payload"},
        {tokenWithPayload("[1700000000]", {}), "Invalid payload"},
        {tokenWithPayload("\"exp\"", {}), "Invalid payload"},
        {tokenWithPayload("{\"sub\":\"x\"}", {}), "Invalid payload"},
        {tokenWithPayload("{\"exp\":\"1700000000\"}", {}), "Invalid payload"},
        {tokenWithPayload("{\"exp\":null}", {}), "Invalid payload"},
    };
    for (const auto& [jwt, message] : cases) {
        try {
            isTokenExpired(jwt, expiry);
            ADD_FAILURE() << "no error for " << jwt.toStdString();
        } catch (const FormatError& error) {
            EXPECT_STREQ(error.what(), message) << jwt.toStdString();
        }
    }
}

} // namespace
