// The record itself: text and JSON forms, reading records back, time format, enumeration names,
// caller names from function signatures, error texts and stack traces.

#include "my_logger/core/CallerName.h"
#include "my_logger/core/StackTrace.h"
#include "my_logger/core/Utils.h"
#include "my_logger/models/Log.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogsConfiguration.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <simdjson.h>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// The arguments follow the constructor's order, which differs from the key order of the JSON form:
// the category and the milliseconds come before the level. Exception, category and stack trace
// stay absent, so tests built on this record also cover how absent fields are shown. The
// milliseconds are the same instant as the timestamp text, read as UTC.
Log infoRecord(QString message) {
    return Log(QStringLiteral("Api"), QStringLiteral("init"), std::move(message),
               QStringLiteral("2024-03-05 07:08:09.123"), std::nullopt, std::nullopt, 1709622489123,
               LogLevel::INFO, std::nullopt);
}

TEST(LogTextForm, InfoRecordEndsWithMessageTwoBlanksAndLineBreak) {
    // The absent category appears as NONE. Exception and stack trace are absent too, but the blank
    // before each of them is still written, which gives the two blanks ahead of the line break.
    EXPECT_EQ(
        infoRecord(QStringLiteral("Getting profiles")).toString(),
        QStringLiteral("2024-03-05 07:08:09.123 INFO [Api:init] DataLogType.NONE -> Getting profiles  \n"));
}

TEST(LogTextForm, CarriesErrorStackTraceCategoryAndEmptyClass) {
    // A null QString still counts as a present class name, because the optional holds a value. The
    // text form therefore prints "[:main]" with nothing before the colon, whereas a reset optional
    // makes toString() throw.
    Log record(QString(), QStringLiteral("main"), QStringLiteral("failed"),
               QStringLiteral("2024-03-05 07:08:09.123456"), QStringLiteral("Exception: boom"),
               DataLogType::NETWORK, 1, LogLevel::ERROR, QStringLiteral("#0 a\n#1 b"));
    EXPECT_EQ(record.toString(),
              QStringLiteral("2024-03-05 07:08:09.123456 ERROR [:main] DataLogType.NETWORK -> "
                             "failed Exception: boom #0 a\n#1 b\n"));
}

TEST(LogTextForm, InsertsValuesLiterallyWithoutSubstitutingAgain) {
    // The message holds text that looks like placeholders. If the values were put in one after the
    // other over the whole text, a later pass could replace the "{{level}}" that came in with the
    // message by INFO.
    EXPECT_EQ(
        infoRecord(QStringLiteral("{{level}} {{exception}} {x}")).toString(),
        QStringLiteral(
            "2024-03-05 07:08:09.123 INFO [Api:init] DataLogType.NONE -> {{level}} {{exception}} {x}  \n"));
}

TEST(LogTextForm, FailsWithoutTheFieldsItNeeds) {
    for (int missing = 0; missing < 4; ++missing) {
        // A fresh record for each pass, so that exactly one of the four fields is absent when
        // toString() runs.
        Log record = infoRecord(QStringLiteral("x"));
        // These point into the record of this pass, so the array has to be built again whenever
        // the record is.
        std::optional<QString>* fields[] = {&record.timestamp, &record.text, &record.className,
                                            &record.methodName};
        fields[missing]->reset();
        EXPECT_THROW(static_cast<void>(record.toString()), std::logic_error) << "field " << missing;
    }
}

// The two readers of the JSON form: from nlohmann::json, and straight from simdjson's reading (the log
// database's). Both must agree on every case.
struct Reader {
    const char* name;
    // May throw from parsing as well as from the conversion to a Log. The two libraries have
    // exception types of their own, so callers can't expect a common one.
    std::function<Log(const std::string&)> read;
};
const Reader readers[] = {
    {"nlohmann", [](const std::string& text) { return Log::fromJson(Json::parse(text)); }},
    {"simdjson",
     [](const std::string& text) {
         // The parser owns the memory that the parsed element refers to, so it has to live until
         // fromSimdjson() has built the Log. value() throws if the text could not be parsed.
         simdjson::dom::parser parser;
         return Log::fromSimdjson(parser.parse(text).value());
     }},
};

TEST(LogJsonForm, NineKeysInOrderWithNullsForAbsentFields) {
    // ordered_json keeps the keys in the order of insertion, where nlohmann's default type would
    // sort them by name. The comparison is with the exact text, so a changed order, a dropped null
    // or added white space fails here.
    EXPECT_EQ(
        infoRecord(QStringLiteral("hi")).toJson().dump(),
        R"({"className":"Api","methodName":"init","text":"hi","timestamp":"2024-03-05 07:08:09.123",)"
        R"("timeInMillis":1709622489123,"exception":null,"dataLogType":null,"logLevel":"INFO","stacktrace":null})");
    EXPECT_EQ(Log().toJson().dump(),
              R"({"className":null,"methodName":null,"text":null,"timestamp":null,"timeInMillis":null,)"
              R"("exception":null,"dataLogType":null,"logLevel":null,"stacktrace":null})");
}

TEST(LogJsonForm, RoundTripsEveryField) {
    // Every field has a value, so a field that a reader forgets shows up as a difference. The text
    // brings characters that JSON must escape (line break, quotes) and some beyond ASCII, and the
    // negative milliseconds show that times before 1970 survive.
    const Log record(QStringLiteral("Klasse"), QStringLiteral("methode"),
                     QStringLiteral("Grüße\n\"quoted\" \u00e9"), QStringLiteral("2024-01-01 00:00:00.000001"),
                     QStringLiteral("err"), DataLogType::ERRORS, -5, LogLevel::FATAL,
                     QStringLiteral("trace"));
    for (const Reader& reader : readers) {
        EXPECT_EQ(reader.read(record.toJson().dump()), record) << reader.name;
    }
}

TEST(LogFromJson, ReadsNamesWithoutRegardToCaseAndMissingKeysAsAbsent) {
    struct Case {
        const char* json;
        std::optional<LogLevel> level;
        std::optional<DataLogType> category;
    };
    // In the last case a lookup that stops at the first match would give INFO, and one that also
    // searches nested values could give OFF. The expected ERROR is the last match among the
    // members of the outer object.
    const Case cases[] = {
        {R"({"logLevel":"warning"})", LogLevel::WARNING, std::nullopt},
        {R"({"logLevel":"Info","dataLogType":"network"})", LogLevel::INFO, DataLogType::NETWORK},
        {R"({"logLevel":null,"dataLogType":null})", std::nullopt, std::nullopt},
        {R"({})", std::nullopt, std::nullopt},
        // Case folding beyond ASCII: the long s is an s.
        {R"({"logLevel":"\u017fevere"})", LogLevel::SEVERE, std::nullopt},
        // A repeated member: the last one counts.
        {R"({"logLevel":"INFO","logLevel":"ERROR","other":[1,{"logLevel":"OFF"}]})", LogLevel::ERROR,
         std::nullopt},
    };
    for (const Reader& reader : readers) {
        for (const Case& c : cases) {
            const Log record = reader.read(c.json);
            EXPECT_EQ(record.logLevel, c.level) << reader.name << " " << c.json;
            EXPECT_EQ(record.dataLogType, c.category) << reader.name << " " << c.json;
            // No case has a text or timeInMillis key, so both must come back absent instead of as
            // an empty text or 0.
            EXPECT_FALSE(record.text.has_value()) << reader.name << " " << c.json;
            EXPECT_FALSE(record.timeInMillis.has_value()) << reader.name << " " << c.json;
        }
    }
}

TEST(LogFromJson, FailsOnNamesThatMatchNoValueAndOnWrongTypes) {
    // NONE is what the text form prints for an absent category, but it is no category name and is
    // refused here. Numbers must be whole and fit the signed 64-bit field: 1.5 must not be cut to
    // 1, and 18446744073709551615, which is 2^64 - 1, must not wrap to -1. The last two cases are
    // valid JSON whose outermost value is not an object.
    const char* cases[] = {
        R"({"logLevel":"loud"})",
        R"({"dataLogType":"NONE"})",
        R"({"text":5})",
        R"({"timeInMillis":"5"})",
        R"({"timeInMillis":1.5})",
        R"({"timeInMillis":18446744073709551615})",
        R"(["not","an","object"])",
        R"("text")",
    };
    for (const Reader& reader : readers) {
        for (const char* json : cases) {
            EXPECT_ANY_THROW(reader.read(json)) << reader.name << " " << json;
        }
    }
}

TEST(LogConstruction, RejectsACategoryThatIsNotConfigured) {
    try {
        // The check sits in the constructor, so a record with such a category never comes into
        // being. The error is caught by hand because its text is compared as well as its type.
        Log(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            static_cast<DataLogType>(42), std::nullopt, std::nullopt, std::nullopt);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "DataLogType is not: DataLogType");
    }
}

TEST(LogConfigDefaults, AreTheDocumentedOnes) {
    // This reads the shared configuration, not a fresh one, so the test holds only while nothing
    // that ran earlier in the process has changed these settings.
    const LogConfig& config = LogsConfiguration::instance().config;
    EXPECT_EQ(config.minLogLevel, LogLevel::INFO);
    EXPECT_EQ(config.activeLogLevels.size(), 9u);
    EXPECT_EQ(config.activeLogLevels[1], LogLevel::TRACE);
    EXPECT_EQ(config.dataLogTypeValues.size(), 7u);
    EXPECT_EQ(config.defaultDataLogTypeText, QStringLiteral("NONE"));
    EXPECT_EQ(config.encryption, EncryptionType::NONE);
}

// Pins the time zone to UTC for one test, so that local time equals the UTC instants the tests
// build. The zone is a setting of the whole process, so it has to be put back for the tests that
// follow.
class TimeFormat : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            // Copies the value, because the pointer from getenv() may no longer be valid once
            // setenv() has replaced the variable.
            m_savedTz = tz;
        }
        setenv("TZ", "UTC", 1);
        // Makes the C library take over the changed variable for its local time conversions.
        tzset();
    }
    void TearDown() override {
        if (m_savedTz) {
            setenv("TZ", m_savedTz->c_str(), 1);
        } else {
            // A variable that was not set has to be removed, not set to an empty text: an unset TZ
            // means the system's zone, an empty one means UTC.
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty if TZ was not set before the test.
    std::optional<std::string> m_savedTz;
};

// The check after the table lies 999750 microseconds before the epoch. Rounding down gives second
// -1 and a fraction of 250, hence 23:59:59.000250; rounding toward zero would give second 0 and a
// negative fraction.
TEST_F(TimeFormat, ShowsMicrosecondsOnlyWhenNotZero) {
    using namespace std::chrono;
    const sys_time<microseconds> base = sys_days{year{2024} / 3 / 5} + hours{7} + minutes{8} + seconds{9};
    // What decides is the part below a millisecond: 123000 leaves none and gives three digits,
    // 123456 leaves 456 and gives six. A single microsecond has zero milliseconds but still needs
    // all six digits.
    const std::pair<microseconds, const char*> cases[] = {
        {microseconds{0}, "2024-03-05 07:08:09.000"},
        {microseconds{123000}, "2024-03-05 07:08:09.123"},
        {microseconds{123456}, "2024-03-05 07:08:09.123456"},
        {microseconds{1}, "2024-03-05 07:08:09.000001"},
        {microseconds{999999}, "2024-03-05 07:08:09.999999"},
    };
    for (const auto& [fraction, expected] : cases) {
        EXPECT_EQ(formatLocalTime(base + fraction), QString::fromLatin1(expected));
    }
    // Before 1970 the fraction still counts forward from the whole second.
    EXPECT_EQ(formatLocalTime(sys_days{year{1969} / 12 / 31} + hours{23} + minutes{59} + seconds{59} +
                              microseconds{250}),
              QStringLiteral("1969-12-31 23:59:59.000250"));
}

TEST_F(TimeFormat, CurrentTimeHasTheFormatAndMatchesTheMilliseconds) {
    // The two readings enclose the formatted time. All three are cut to whole milliseconds, so the
    // comparisons must allow equality.
    const std::int64_t before = Utils::getCurrentTimeInMillis();
    const QString now = Utils::getCurrentTime(LogsConfiguration::instance().config);
    const std::int64_t after = Utils::getCurrentTimeInMillis();
    const QRegularExpression format(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.(\d{3}|\d{6})$)"));
    EXPECT_TRUE(format.match(now).hasMatch()) << now.toStdString();
    // The first 23 characters end with the milliseconds, so a six-digit fraction is parsed as
    // well. The text names no zone and is read as local time, the same zone it was written in.
    const std::int64_t parsed =
        QDateTime::fromString(now.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toMSecsSinceEpoch();
    EXPECT_GE(parsed, before);
    EXPECT_LE(parsed, after);
}

TEST(EnumNames, NamesAndCaseInsensitiveLookup) {
    EXPECT_EQ(Utils::fromEnumToString(std::optional(LogLevel::INFO)), QStringLiteral("INFO"));
    EXPECT_EQ(Utils::fromEnumToString(std::optional(DataLogType::ERRORS)), QStringLiteral("ERRORS"));
    EXPECT_EQ(Utils::fromEnumToString(std::optional(EncryptionType::NONE)), QStringLiteral("NONE"));
    EXPECT_EQ(Utils::fromEnumToString(std::optional<LogLevel>()), std::nullopt);

    static constexpr auto levels = enumValues<LogLevel>();
    EXPECT_EQ(Utils::toEnum<LogLevel>(levels, QStringLiteral("sEvErE")), LogLevel::SEVERE);
    EXPECT_EQ(Utils::toEnum<LogLevel>(levels, std::nullopt), std::nullopt);
    // An empty text is not the same as an absent one: it is a name that matches nothing and so an
    // error, while nullopt passes through as nullopt.
    EXPECT_THROW(Utils::toEnum<LogLevel>(levels, QStringLiteral("")), std::out_of_range);
    // Only the given values are candidates.
    const LogLevel some[] = {LogLevel::INFO};
    EXPECT_THROW(Utils::toEnum<LogLevel>(some, QStringLiteral("ERROR")), std::out_of_range);

    // The same lookup from UTF-8 text.
    EXPECT_EQ(Utils::toEnumFromUtf8<LogLevel>(levels, "sEvErE"), LogLevel::SEVERE);
    EXPECT_EQ(Utils::toEnumFromUtf8<LogLevel>(levels, std::nullopt), std::nullopt);
    EXPECT_THROW(Utils::toEnumFromUtf8<LogLevel>(levels, ""), std::out_of_range);
    // The whole name has to match. Neither a longer text that begins with a name nor the mere
    // beginning of a name is accepted.
    EXPECT_THROW(Utils::toEnumFromUtf8<LogLevel>(levels, "INFO2"), std::out_of_range);
    EXPECT_THROW(Utils::toEnumFromUtf8<LogLevel>(levels, "INF"), std::out_of_range);
    EXPECT_THROW(Utils::toEnumFromUtf8<LogLevel>(some, "ERROR"), std::out_of_range);
}

TEST(CallerNames, FromCompilerSignatures) {
    // The class is the innermost named scope before the function, so a free function in a
    // namespace reports the namespace, and an unnamed namespace is left out. Lambdas and local
    // classes count as the function around them: "void Api::local()::Local::run()" gives Api and
    // local. The coroutine forms repeat the function inside the parameter list, and the name
    // outside it is the one wanted. The operator cases hold angle brackets and parentheses that
    // belong to the name and must not be taken for template arguments or parameters.
    const std::pair<const char*, CallerName> cases[] = {
        {"int main()", {"", "main"}},
        {"main()::<lambda()>", {"", "main"}},
        {"void Api::init()", {"Api", "init"}},
        {"Api::init()::<lambda(int)>::<lambda()>", {"Api", "init"}},
        {"void Api::init(Api::init()::_ZN3Api4initEv.Frame*)", {"Api", "init"}},
        {"QCoro::Task<std::vector<std::map<int, std::__cxx11::basic_string<char> > > > Api::get(int, const "
         "char*) const",
         {"Api", "get"}},
        {"void Api::get(Api::get(int, const char*) const::_ZNK3Api3getB5cxx11EiPKc.Frame*)", {"Api", "get"}},
        {"static QString Api::name()", {"Api", "name"}},
        {"const char* Api::name() const &&", {"Api", "name"}},
        {"Api::Api()", {"Api", "Api"}},
        {"Api::~Api()", {"Api", "~Api"}},
        {"void Api::operator()(int)", {"Api", "operator()"}},
        {"bool Api::operator<(const Api&) const", {"Api", "operator<"}},
        {"Api& Api::operator<<=(int)", {"Api", "operator<<="}},
        {"Api::operator bool() const", {"Api", "operator bool"}},
        {"T Api::tmpl(T) [with T = int]", {"Api", "tmpl"}},
        {"void Box<T>::put(T) [with T = std::__cxx11::basic_string<char>]", {"Box", "put"}},
        {"static void (* Api::handler())(int)", {"Api", "handler"}},
        {"void Api::local()::Local::run()", {"Api", "local"}},
        {"void ns::{anonymous}::helper()", {"ns", "helper"}},
        {"void {anonymous}::helper()", {"", "helper"}},
        {"void {anonymous}::Page::load()", {"Page", "load"}},
        {"void outer::Page::load()", {"Page", "load"}},
        {"<lambda()>", {"", "<lambda>"}},
        {"main", {"", "main"}},
        {"", {"", ""}},
    };
    for (const auto& [signature, expected] : cases) {
        EXPECT_EQ(parseCallerName(signature), expected) << signature;
    }
}

TEST(CallerNames, OddTextGivesSomeResultWithoutFailing) {
    // Unbalanced brackets, bare operators and empty scopes. The result is left open on purpose;
    // what must hold is that parsing ends without an exception.
    const char* cases[] = {"(",  ")",      "<<<",   ">>>",        "operator", "a::operator", "::",
                           "(*", "x (& y", "[with", "void ::f()", "a b c d(", "operator()("};
    for (const char* text : cases) {
        EXPECT_NO_THROW(parseCallerName(text)) << text;
    }
}

TEST(ErrorText, WhatOfStandardErrorsFixedTextOtherwise) {
    // A null exception pointer means there is no error, which gives an absent text and not the
    // fixed one.
    EXPECT_EQ(errorText(nullptr), std::nullopt);
    EXPECT_EQ(errorText(std::make_exception_ptr(std::runtime_error("Exception: boom"))),
              QStringLiteral("Exception: boom"));
    // A thrown int has no what(), so the fixed text stands in for it.
    EXPECT_EQ(errorText(std::make_exception_ptr(42)),
              QStringLiteral("Unknown error (not derived from std::exception)"));
}

} // namespace

// Outside the anonymous namespace: the trace can only name exported functions.
[[gnu::noinline]] QString traceFromHere() {
    // Frame 0 of the trace is the function that makes this call. It must therefore keep a frame of
    // its own, and inlining it into the test would remove the name the test looks for.
    QString trace = StackTrace::current();
    trace.squeeze(); // keeps this frame from becoming a tail call
    return trace;
}

// This test also stands outside the anonymous namespace, because the trace must name the
// TestBody() of the class that the macro creates.
TEST(StackTraceText, NamesTheCallersFromTheCallOn) {
    const QString trace = traceFromHere();
    const QStringList frames = trace.split(u'\n');
    // Stops the test here if there are too few lines, since frames[0] is read next.
    ASSERT_GE(frames.size(), 2);
    EXPECT_TRUE(frames[0].startsWith(QStringLiteral("#0 traceFromHere() ("))) << trace.toStdString();
    EXPECT_TRUE(
        trace.contains(QStringLiteral("StackTraceText_NamesTheCallersFromTheCallOn_Test::TestBody()")))
        << trace.toStdString();
    // The function that records the trace must leave itself out, so that the numbering begins with
    // its caller.
    EXPECT_FALSE(trace.contains(QStringLiteral("StackTrace::current"))) << trace.toStdString();
}
