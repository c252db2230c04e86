/*
 * Pins down the JSON text of profile and proxy records, reads it back, and checks that bad input
 * ends in a FormatError that doesn't repeat the secret placed in it. sampleProfile supplies a
 * complete record: one test compares its exact text, one sends it through text and back, and one
 * breaks it in a single place at a time. The date tests cover the ISO forms those records use. The
 * last tests run the plain and the secret parser over the same texts and demand equal trees,
 * output and messages. No state is shared, so the tests can run in any order.
 */
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PFXProfile.h"
#include "velumi_api_package/ProxyConfig.h"
#include "velumi_api_package/src/JsonFields.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The values are chosen for their written form: a name with non-ASCII characters, a certificate
// text with line breaks, times with and without milliseconds, and both UTC and local time.
PFXProfile sampleProfile() {
    PFXProfile profile;
    profile.data = SecretBuffer::fromText(QStringLiteral("MIIKBgIBAzCC"));
    profile.identity = QStringLiteral("ab12cd@velumi.org");
    profile.radiusCN = QStringLiteral("radius.velumi.org");
    profile.radiusCA = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    profile.serial = QStringLiteral("ab12cd");
    profile.name = QString::fromUtf8("Debian GNU/Linux 12 – Grüße");
    profile.creationTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
    profile.expirationTime = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    profile.authable = true;
    // Local time on purpose: it is written without a zone mark, so the expected text is the same
    // in every time zone.
    profile.lastLogin = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 500), Qt::LocalTime);
    profile.deviceType = QStringLiteral("Linux");
    profile.owner = QStringLiteral("user@velumi.org");
    profile.password = SecretBuffer::fromText(QString());
    return profile;
}

TEST(RecordsJsonTest, PfxProfileRecordFormat) {
    const std::string json = sampleProfile().toJson().dump();
    // The order of the members counts too, as ordered_json keeps them as they were inserted. 10 ms
    // is written as ".010Z" and a time without milliseconds as ".000Z"; the local lastLogin ends
    // in ".500" with no Z. Line breaks are escaped, while the umlauts stay plain UTF-8.
    EXPECT_EQ(
        json,
        "{\"data\":\"MIIKBgIBAzCC\",\"identity\":\"ab12cd@velumi.org\",\"radiusCN\":\"radius.velumi.org\","
        "\"radiusCA\":\"-----BEGIN CERTIFICATE-----\\nMIIB\\n-----END CERTIFICATE-----\\n\","
        "\"serial\":\"ab12cd\",\"name\":\"Debian GNU/Linux 12 – Grüße\","
        "\"creationTime\":\"2024-05-06T07:08:09.010Z\",\"expirationTime\":\"2026-05-06T07:08:09.000Z\","
        "\"authable\":true,\"lastLogin\":\"2024-06-01T12:00:00.500\",\"deviceType\":\"Linux\","
        "\"owner\":\"user@velumi.org\",\"password\":\"\"}");
}

TEST(RecordsJsonTest, PfxProfileRoundTripKeepsInstants) {
    PFXProfile profile = sampleProfile();
    profile.password = SecretBuffer::fromText(QStringLiteral("quorbint"));
    // A time the service gave with an offset is held in UTC.
    profile.creationTime = *jsonfields::parseIsoDateTime(QStringLiteral("2024-05-06T09:08:09.010+02:00"));
    EXPECT_EQ(profile.creationTime.timeSpec(), Qt::UTC);

    // Goes through dump and parse, so the text is tested and not just the tree in memory.
    const PFXProfile back = PFXProfile::fromJson(Json::parse(profile.toJson().dump()));
    EXPECT_EQ(back, profile);
    EXPECT_EQ(back.creationTime.toMSecsSinceEpoch(), profile.creationTime.toMSecsSinceEpoch());
    // QDateTime treats the same instant in two time specs as equal, so the comparison of the
    // records would not notice a changed spec.
    EXPECT_EQ(back.creationTime.timeSpec(), Qt::UTC);
    EXPECT_EQ(back.lastLogin.timeSpec(), Qt::LocalTime);
}

TEST(RecordsJsonTest, DatesOfTheService) {
    // Six digits of a second come down to three, and ".5" becomes ".500". An offset is converted
    // to UTC: 09:08 at +02:00 gives 07:08. The last text has no offset, so its clock time stays as
    // it is and no Z is added.
    const std::vector<std::pair<QString, QString>> cases = {
        {"2024-05-06T07:08:09Z", "2024-05-06T07:08:09.000Z"},
        {"2024-05-06T07:08:09.123456Z", "2024-05-06T07:08:09.123Z"},
        {"2024-05-06T09:08:09.5+02:00", "2024-05-06T07:08:09.500Z"},
        {"2024-05-06T07:08:09", "2024-05-06T07:08:09.000"},
    };
    for (const auto& [text, written] : cases) {
        const auto parsed = jsonfields::parseIsoDateTime(text);
        ASSERT_TRUE(parsed.has_value()) << text.toStdString();
        EXPECT_EQ(jsonfields::formatIsoDateTime(*parsed), written) << text.toStdString();
    }
    // The last two have the right shape but a month 13 and an hour 25.
    for (const char* text : {"", "yesterday", "2024-13-01T00:00:00Z", "2024-05-06T25:00:00Z"}) {
        EXPECT_FALSE(jsonfields::parseIsoDateTime(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(RecordsJsonTest, PfxProfileRejectsMissingAndMistypedMembersWithoutQuotingTheRecord) {
    PFXProfile profile = sampleProfile();
    profile.password = SecretBuffer::fromText(QStringLiteral("hunter2-secret"));
    const Json good = profile.toJson();
    std::vector<Json> bad;
    // Runs over the members toJson wrote, so a member added to the record is covered without a
    // change here. Each variant is a fresh copy with a single fault; 13 members give 26 variants.
    for (const auto& [member, value] : good.items()) {
        Json missing = good;
        missing.erase(member);
        bad.push_back(missing);
        Json mistyped = good;
        // A string becomes the number 42; authable, the one boolean, becomes the string "true",
        // which must not be taken for true.
        mistyped[member] = value.is_string() ? Json(42) : Json("true");
        bad.push_back(mistyped);
    }
    Json badDate = good;
    // The type is right but the text is no date. It is the secret itself, so a message quoting the
    // unreadable value would be caught.
    badDate["lastLogin"] = "hunter2-secret";
    bad.push_back(badDate);
    Json nullData = good;
    nullData["data"] = nullptr;
    bad.push_back(nullData);
    bad.push_back(Json::array());
    bad.push_back(Json("hunter2-secret"));

    for (const Json& json : bad) {
        try {
            PFXProfile::fromJson(json);
            ADD_FAILURE() << "accepted " << json.dump();
        } catch (const FormatError& error) {
            // Only FormatError is handled, so an exception of the JSON library that got through
            // unconverted would fail the test.
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("hunter2"))) << error.what();
        }
    }
}

TEST(RecordsJsonTest, ProfileFromTheServiceList) {
    // The extra member is ignored; a missing one, as in the last check, is an error.
    const Profile profile = Profile::fromJson(Json::parse(R"({"serial":"s1","name":"Laptop",
        "creationTime":"2024-01-01T00:00:00Z","expirationTime":"2025-01-01T00:00:00Z","authable":false,
        "lastLogin":"2024-02-01T10:00:00.250Z","deviceType":"Windows","owner":"me","extra":1})"));
    EXPECT_EQ(profile.serial, "s1");
    EXPECT_EQ(profile.name, "Laptop");
    EXPECT_FALSE(profile.authable);
    EXPECT_EQ(profile.lastLogin, QDateTime(QDate(2024, 2, 1), QTime(10, 0, 0, 250), Qt::UTC));
    EXPECT_EQ(profile.deviceType, "Windows");
    EXPECT_THROW(Profile::fromJson(Json::parse(R"({"serial":"s1"})")), FormatError);
}

TEST(RecordsJsonTest, ProxyConfigBothWays) {
    const ProxyConfig anonymous{QStringLiteral("proxy.example.org"), QStringLiteral("3128"), std::nullopt,
                                std::nullopt};
    // Absent credentials are written as null and not left out, and the port is a string. Reading
    // takes null and a missing member alike, as withoutMembers shows below.
    EXPECT_EQ(anonymous.toJson().dump(),
              R"({"address":"proxy.example.org","port":"3128","username":null,"password":null})");
    EXPECT_EQ(ProxyConfig::fromJson(anonymous.toJson()), anonymous);

    const ProxyConfig withCredentials{QStringLiteral("10.0.0.1"), QStringLiteral("8080"),
                                      QStringLiteral("jörg"),
                                      SecretBuffer::fromText(QStringLiteral("p\"w:d"))};
    // The quote in the password has to be escaped, while the ö stays plain UTF-8.
    EXPECT_EQ(withCredentials.toJson().dump(),
              R"({"address":"10.0.0.1","port":"8080","username":"jörg","password":"p\"w:d"})");
    EXPECT_EQ(ProxyConfig::fromJson(Json::parse(withCredentials.toJson().dump())), withCredentials);

    const ProxyConfig withoutMembers = ProxyConfig::fromJson(Json::parse(R"({"port":"1","address":"a"})"));
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(withoutMembers,
              (ProxyConfig{QStringLiteral("a"), QStringLiteral("1"), std::nullopt, std::nullopt}));
}

TEST(RecordsJsonTest, ProxyConfigRejectsOtherShapesWithoutQuotingThePassword) {
    // In turn: a number as port, no address, a null address, a number as user name, a list as
    // password, and a list instead of an object. Null is allowed for the credentials but not for
    // the address.
    for (const char* text :
         {R"({"address":"a","port":3128,"password":"hunter2"})", R"({"port":"1","password":"hunter2"})",
          R"({"address":null,"port":"1"})", R"({"address":"a","port":"1","username":5,"password":"hunter2"})",
          R"({"address":"a","port":"1","username":"u","password":["hunter2"]})", R"(["hunter2"])"}) {
        try {
            ProxyConfig::fromJson(Json::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const FormatError& error) {
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("hunter2"))) << error.what();
        }
    }
}

TEST(RecordsJsonTest, ParseErrorsDoNotQuoteTheText) {
    // The last text is well-formed JSON whose number is too large for a double. nlohmann reports
    // that with a different exception type than a syntax error, yet it must arrive as the same
    // FormatError.
    for (const QByteArray& text : {QByteArray(R"({"password":"hunter2" oops})"), QByteArray("hunter2"),
                                   QByteArray(R"({"password":"hunter2)"), QByteArray("1e999999")}) {
        try {
            jsonfields::parse(text, QStringLiteral("The stored proxy configuration"));
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const FormatError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what())
                            .startsWith(QStringLiteral("The stored proxy configuration is not valid JSON")))
                << error.what();
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("hunter2"))) << error.what();
        }
    }
    // Valid JSON, but parseObject accepts only an object at the top level.
    EXPECT_THROW(jsonfields::parseObject("[]", QStringLiteral("x")), FormatError);
}

// The parse for texts with secrets (simdjson, then nlohmann's tree) reads every object as the plain
// one does, fails where it fails with the same message, and its serializer writes what dump() writes.
TEST(RecordsJsonTest, SecretParseReadsAndWritesAsThePlainOne) {
    // Covers what two parsers could treat differently: every kind of escape with a surrogate pair,
    // the largest unsigned and the smallest signed 64-bit integer, a repeated name, and white
    // space around the tokens.
    const QByteArray texts[] = {
        R"({"access_token":"eyJ.eyJ.sig","expires_in":3600,"scope":"openid x"})",
        R"({"data":"MIIK\/AB+c=","nested":{"a":[1,2.5,-3,true,false,null,"x"],"b":{}},"e":[]})",
        R"({"escapes":"\" \\ \/ \b \f \n \r \t \u00e9 \ud83d\ude00","empty":""})",
        R"({"big":18446744073709551615,"neg":-9223372036854775808,"exp":1.5e300})",
        R"({"dup":1,"dup":2})",
        "  {\"a\"\n:\t\"b\"}  ",
        R"({"huge":123456789012345678901234567890})", // beyond 64 bits: nlohmann reads it as a number
    };
    for (const QByteArray& text : texts) {
        const auto plain = jsonfields::parseObject(text, QStringLiteral("x"));
        const auto secret = jsonfields::parseSecretObject(text, QStringLiteral("x"));
        EXPECT_EQ(*secret, plain) << text.toStdString();
        // Compares the text as well, which also fixes member order, escapes and number format.
        // Both views point into temporaries that last until the comparison is done.
        EXPECT_EQ(jsonfields::dumpSecret(plain).view(), QByteArrayView(plain.dump())) << text.toStdString();
    }
    // A syntax error, a list at the top level, a string cut off, no text at all, and a byte that
    // is not valid UTF-8.
    for (const QByteArray& text :
         {QByteArray(R"({"password":"hunter2" oops})"), QByteArray("[1]"),
          QByteArray(R"({"password":"hunter2)"), QByteArray(""), QByteArray("{\"a\":\"\xff\"}")}) {
        QString plain;
        QString secret;
        try {
            jsonfields::parseObject(text, QStringLiteral("The token answer"));
        } catch (const FormatError& error) {
            plain = QString::fromUtf8(error.what());
        }
        try {
            jsonfields::parseSecretObject(text, QStringLiteral("The token answer"));
        } catch (const FormatError& error) {
            secret = QString::fromUtf8(error.what());
        }
        // Needed before the comparison: if both parsers accepted the text, two empty messages
        // would count as equal.
        EXPECT_FALSE(plain.isEmpty()) << text.toStdString();
        EXPECT_EQ(secret, plain) << text.toStdString();
    }
}

} // namespace
