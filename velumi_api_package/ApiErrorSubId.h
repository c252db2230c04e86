#pragma once

#include <QString>
#include <optional>

// The service's error sub-identifier ("error_sub_id" of a 4xx error body).
enum class ApiErrorSubId {
    accountStatusBad,    // "account_status_bad": the account is restricted
    profileCountLimited, // "profile_count_limt" or "profile_count_limited": the profile limit is reached
    unknown,             // anything else, and a missing or null member
};

// The member selected by an "error_sub_id" text (nothing for a missing or null member).
ApiErrorSubId apiErrorSubIdFromText(const std::optional<QString>& text);

// "ApiErrorSubId." followed by the member's name.
QString toString(ApiErrorSubId subId);
