/*
 * Fixes the contract of the API's error types: their printed texts, the decoding of an error
 * object from JSON, and the step from an HTTP answer to success or an exception. errorBody()
 * supplies one complete error object, and the decoding and status tests change copies of it.
 * applyStatusRule joins the parts: for a 4xx answer it decodes the body into the ApiErrorResult
 * that the exception carries.
 */
#include "velumi_api_package/ApiErrorResult.h"
#include "velumi_api_package/FormatError.h"
#include "velumi_api_package/PlainException.h"
#include "velumi_api_package/StatusRule.h"
#include "velumi_api_package/VelumiApiException.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorModelTest, TextForms) {
    EXPECT_EQ(toString(ExceptionType::authenticationFailure), "ExceptionType.authenticationFailure");
    EXPECT_EQ(toString(ExceptionType::internetFailure), "ExceptionType.internetFailure");
    EXPECT_EQ(toString(ExceptionType::unknownFailure), "ExceptionType.unknownFailure");
    EXPECT_EQ(toString(ExceptionType::clientFailure), "ExceptionType.clientFailure");
    EXPECT_EQ(toString(ApiErrorSubId::accountStatusBad), "ApiErrorSubId.accountStatusBad");
    EXPECT_EQ(toString(ApiErrorSubId::profileCountLimited), "ApiErrorSubId.profileCountLimited");
    EXPECT_EQ(toString(ApiErrorSubId::unknown), "ApiErrorSubId.unknown");

    const VelumiApiException exception(ExceptionType::internetFailure, QStringLiteral("Connection refused"));
    EXPECT_STREQ(
        exception.what(),
        "VelumiApiException with type: ExceptionType.internetFailure and description: Connection refused");
    EXPECT_FALSE(exception.errorResult().has_value());

    EXPECT_STREQ(PlainException(QStringLiteral("API is already initialized")).what(),
                 "Exception: API is already initialized");
    EXPECT_STREQ(PlainException().what(), "Exception");
}

TEST(ErrorModelTest, SubIdTexts) {
    // Two spellings, ending in limt and limited, map to the same value. Matching is
    // case-sensitive, and absent or unrecognized text gives unknown instead of an error.
    const std::vector<std::pair<std::optional<QString>, ApiErrorSubId>> cases = {
        {QStringLiteral("account_status_bad"), ApiErrorSubId::accountStatusBad},
        {QStringLiteral("profile_count_limt"), ApiErrorSubId::profileCountLimited},
        {QStringLiteral("profile_count_limited"), ApiErrorSubId::profileCountLimited},
        {QStringLiteral("Profile_Count_Limited"), ApiErrorSubId::unknown},
        {QStringLiteral(""), ApiErrorSubId::unknown},
        {std::nullopt, ApiErrorSubId::unknown},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(apiErrorSubIdFromText(text), expected) << text.value_or("(none)").toStdString();
    }
}

// Returns a fresh object on each call, so a test may alter its copy freely. The sub id has the
// short spelling limt, which decodes to profileCountLimited.
nlohmann::ordered_json errorBody() {
    return nlohmann::ordered_json::parse(R"({"result":"error","code":403,"error":"forbidden",
        "error_description":"Profile limit reached","request_id":"req-1","error_sub_id":"profile_count_limt"})");
}

TEST(ErrorModelTest, ErrorResultFromJson) {
    const ApiErrorResult result = ApiErrorResult::fromJson(errorBody());
    EXPECT_EQ(result.result, "error");
    EXPECT_EQ(result.code, 403);
    EXPECT_EQ(result.error, "forbidden");
    EXPECT_EQ(result.errorDescription, "Profile limit reached");
    EXPECT_EQ(result.requestId, "req-1");
    EXPECT_EQ(result.errorSubId, ApiErrorSubId::profileCountLimited);

    // The sub id may be left out: null and absence both decode to unknown.
    auto withNullSubId = errorBody();
    withNullSubId["error_sub_id"] = nullptr;
    EXPECT_EQ(ApiErrorResult::fromJson(withNullSubId).errorSubId, ApiErrorSubId::unknown);
    auto withoutSubId = errorBody();
    withoutSubId.erase("error_sub_id");
    EXPECT_EQ(ApiErrorResult::fromJson(withoutSubId).errorSubId, ApiErrorSubId::unknown);
}

TEST(ErrorModelTest, ErrorResultRejectsMissingOrMistypedMembers) {
    // Each required member is broken in two ways, by removing it and by giving it an array, a type
    // that none of them accepts. The streamed name tells which member was let through.
    for (const char* member : {"result", "code", "error", "error_description", "request_id"}) {
        auto missing = errorBody();
        missing.erase(member);
        EXPECT_THROW(ApiErrorResult::fromJson(missing), FormatError) << member;
        auto wrongType = errorBody();
        wrongType[member] = nlohmann::ordered_json::array();
        EXPECT_THROW(ApiErrorResult::fromJson(wrongType), FormatError) << member;
    }
    // 403.5 is a JSON number but no integer, and must be refused rather than cut to 403.
    auto fractionalCode = errorBody();
    fractionalCode["code"] = 403.5;
    EXPECT_THROW(ApiErrorResult::fromJson(fractionalCode), FormatError);
    // Optional does not mean untyped: a number as the sub id is refused, not read as unknown.
    auto numericSubId = errorBody();
    numericSubId["error_sub_id"] = 7;
    EXPECT_THROW(ApiErrorResult::fromJson(numericSubId), FormatError);
    EXPECT_THROW(ApiErrorResult::fromJson(nlohmann::ordered_json::array()), FormatError);
}

// One row of the status table. subId is compared only when type is clientFailure, since the other
// failures carry no error result.
struct StatusCase {
    int status;
    QString body;
    std::optional<ExceptionType> type; // nothing: success
    ApiErrorSubId subId = ApiErrorSubId::unknown;
};

TEST(ErrorModelTest, StatusRule) {
    const QString limt = QString::fromStdString(errorBody().dump());
    auto limitedBody = errorBody();
    limitedBody["error_sub_id"] = "profile_count_limited";
    auto restrictedBody = errorBody();
    restrictedBody["error_sub_id"] = "account_status_bad";
    auto noSubIdBody = errorBody();
    noSubIdBody.erase("error_sub_id");

    // Only 200 counts as success here: 201 and 204 end as unknownFailure, like 302 and 500. The
    // rows 399, 400, 499 and 500 hold the edges of the client range, and giving 399 and 500 a
    // decodable error body shows that the status alone picks the branch.
    const std::vector<StatusCase> cases = {
        {200, QStringLiteral("whatever"), std::nullopt},
        {400, limt, ExceptionType::clientFailure, ApiErrorSubId::profileCountLimited},
        {403, QString::fromStdString(limitedBody.dump()), ExceptionType::clientFailure,
         ApiErrorSubId::profileCountLimited},
        {422, QString::fromStdString(restrictedBody.dump()), ExceptionType::clientFailure,
         ApiErrorSubId::accountStatusBad},
        {499, QString::fromStdString(noSubIdBody.dump()), ExceptionType::clientFailure,
         ApiErrorSubId::unknown},
        {201, limt, ExceptionType::unknownFailure},
        {204, QString(), ExceptionType::unknownFailure},
        {302, QString(), ExceptionType::unknownFailure},
        {399, limt, ExceptionType::unknownFailure},
        {500, limt, ExceptionType::unknownFailure},
        {503, QString(), ExceptionType::unknownFailure},
    };
    for (const auto& [status, body, type, subId] : cases) {
        SCOPED_TRACE(status);
        if (!type) {
            // The body of the 200 row is not JSON, so this also shows that a success does not
            // decode it.
            EXPECT_NO_THROW(applyStatusRule(HttpResponse{status, body}, QStringLiteral("getUserProfiles")));
            continue;
        }
        try {
            applyStatusRule(HttpResponse{status, body}, QStringLiteral("requestProfile (PFX)"));
            // Without this line a call that wrongly accepts the status would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const VelumiApiException& error) {
            EXPECT_EQ(error.type(), *type);
            if (*type == ExceptionType::clientFailure) {
                EXPECT_EQ(error.description(), "requestProfile (PFX) client failure");
                // ASSERT rather than EXPECT, as the next line dereferences the optional.
                ASSERT_TRUE(error.errorResult().has_value());
                EXPECT_EQ(error.errorResult()->errorSubId, subId);
            } else {
                // The text is the same for each unknownFailure row, so it also appears for
                // statuses below 500 such as 201.
                EXPECT_EQ(error.description(),
                          "requestProfile (PFX) status code >=500, possible server failure");
                EXPECT_FALSE(error.errorResult().has_value());
            }
        }
    }
}

TEST(ErrorModelTest, StatusRuleWithA4xxBodyThatIsNoErrorObjectFailsDecoding) {
    // A 4xx answer whose body is not JSON, is an array, lacks members or is missing raises
    // FormatError instead of a clientFailure, so callers have to expect both.
    for (const QString& body : {QStringLiteral("<html>Forbidden</html>"), QStringLiteral("[1,2]"),
                                QStringLiteral("{\"result\":\"error\"}"), QString()}) {
        EXPECT_THROW(applyStatusRule(HttpResponse{404, body}, QStringLiteral("revoke")), FormatError)
            << body.toStdString();
    }
}

} // namespace
