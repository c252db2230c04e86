/*
 * Checks which charset decodeHttpBody uses: the one named in the content type, whatever the
 * parameter's case, quotes or position, and UTF-8 when it is absent or unknown.
 */
#include "velumi_api_package/src/HttpBodyDecoding.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpBodyDecodingTest, CharsetOfTheContentTypeElseUtf8) {
    const QByteArray utf8 = QString::fromUtf8("Grüße €").toUtf8();
    // The Latin-1 literal is split after its second escape because the hex digits would otherwise
    // take in the e. The UTF-16 body gives its length, 6, as the constructor would stop at the
    // first zero byte; its mark ff fe selects little-endian, so 47 00 72 00 reads Gr.
    const std::vector<std::tuple<QByteArray, QByteArray, QString>> cases = {
        {utf8, "application/json; charset=utf-8", QString::fromUtf8("Grüße €")},
        {utf8, "application/json;charset=\"UTF-8\"", QString::fromUtf8("Grüße €")},
        {utf8, "text/plain; format=flowed; CHARSET=utf-8", QString::fromUtf8("Grüße €")},
        {utf8, "application/json", QString::fromUtf8("Grüße €")},
        {utf8, "", QString::fromUtf8("Grüße €")},
        {utf8, "application/json; charset=x-no-such-charset", QString::fromUtf8("Grüße €")},
        {utf8, "application/json; charset=", QString::fromUtf8("Grüße €")},
        {QString::fromUtf8("Büro 📶").toUtf8(), "application/json", QString::fromUtf8("Büro 📶")},
        {QByteArray("Gr\xfc\xdf"
                    "e"),
         "text/plain; charset=iso-8859-1", QString::fromUtf8("Grüße")},
        {QByteArray("\xff\xfeG\0r\0", 6), "text/plain; charset=utf-16", QStringLiteral("Gr")},
    };
    for (const auto& [body, contentType, expected] : cases) {
        EXPECT_EQ(decodeHttpBody(body, contentType), expected) << contentType.toStdString();
    }
}

} // namespace
