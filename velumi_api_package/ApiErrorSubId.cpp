/*
 * Maps the service's sub-identifier text to an enum value by exact, case-sensitive comparison, and
 * names that value for logs, where both profile-limit spellings read the same.
 */
#include "velumi_api_package/ApiErrorSubId.h"

ApiErrorSubId apiErrorSubIdFromText(const std::optional<QString>& text) {
    if (!text) {
        return ApiErrorSubId::unknown;
    }
    if (*text == QLatin1String("account_status_bad")) {
        return ApiErrorSubId::accountStatusBad;
    }
    // The service has sent both spellings.
    if (*text == QLatin1String("profile_count_limt") || *text == QLatin1String("profile_count_limited")) {
        return ApiErrorSubId::profileCountLimited;
    }
    return ApiErrorSubId::unknown;
}

QString toString(ApiErrorSubId subId) {
    switch (subId) {
    case ApiErrorSubId::accountStatusBad:
        return QStringLiteral("ApiErrorSubId.accountStatusBad");
    case ApiErrorSubId::profileCountLimited:
        return QStringLiteral("ApiErrorSubId.profileCountLimited");
    case ApiErrorSubId::unknown:
        return QStringLiteral("ApiErrorSubId.unknown");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; without a default
    // label, compilers can warn about an unhandled new member.
    return QStringLiteral("ApiErrorSubId.unknown");
}
