/*
 * Checks how serviceUrl joins a base URL, a fixed path and, in its three-argument form, one more
 * segment such as a profile name. The base gives only user, host and port; its own path, query and
 * fragment are dropped. The extra segment is percent-encoded so that it cannot add path levels, a
 * query or a fragment, and the dot segments are refused with PlainException.
 */
#include "velumi_api_package/ServiceUrl.h"

#include "velumi_api_package/PlainException.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceUrlTest, UsesOnlyTheAuthorityOfTheBase) {
    // The third case shows that the scheme is not taken over either: an http base gives an https
    // URL, with port 47442 kept.
    const std::vector<std::tuple<QString, QString, QByteArray>> cases = {
        {"https://api.velumi.org", "/api/profile", "https://api.velumi.org/api/profile"},
        {"https://api.velumi.org/some/base/path?x=1#f", "/api/realm", "https://api.velumi.org/api/realm"},
        {"http://localhost:47442/ignored/", "/api/user/status", "https://localhost:47442/api/user/status"},
        {"https://user@host.example:8443", "/oauth/token", "https://user@host.example:8443/oauth/token"},
        {"https://[::1]:4000/x", "/api/profile", "https://[::1]:4000/api/profile"},
        {"https://api.velumi.org", "/api/profile/a b/ü", "https://api.velumi.org/api/profile/a%20b/%C3%BC"},
    };
    for (const auto& [base, path, expected] : cases) {
        EXPECT_EQ(serviceUrl(QUrl(base), path).toEncoded(), expected) << base.toStdString();
    }
}

TEST(ServiceUrlTest, EncodesASegmentAsOneSegment) {
    const QUrl url = serviceUrl(QUrl("https://api.velumi.org/base"), QStringLiteral("/api/profile/"),
                                QString::fromUtf8("Debian GNU/Linux 12 (bookworm) Grüße %41?#"));
    // The percent sign is itself encoded, so "%41" becomes "%2541" and is not read as the letter
    // A.
    EXPECT_EQ(url.toEncoded(), "https://api.velumi.org/api/profile/"
                               "Debian%20GNU%2FLinux%2012%20%28bookworm%29%20Gr%C3%BC%C3%9Fe%20%2541%3F%23");
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.query(), QString());
    EXPECT_EQ(url.fragment(), QString());
}

TEST(ServiceUrlTest, NoSegmentLeavesItsPlace) {
    const QUrl base(QStringLiteral("https://api.velumi.org"));
    const QString path = QStringLiteral("/api/profile/");
    // Dot segments would be resolved into another path ("/api/profile/.." is "/api"): refused.
    for (const char* dots : {".", ".."}) {
        SCOPED_TRACE(dots);
        EXPECT_THROW(serviceUrl(base, path, QString::fromLatin1(dots)), PlainException);
    }
    // Everything else stays one segment below the path, also after normalisation.
    for (const char* segment : {"...", ".a", "a.", "./", "../x", "%2E%2E", "%2E", "..\\", " .."}) {
        SCOPED_TRACE(segment);
        const QUrl url = serviceUrl(base, path, QString::fromLatin1(segment));
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.adjusted(QUrl::NormalizePathSegments), url);
        EXPECT_TRUE(url.path(QUrl::FullyEncoded).startsWith(QStringLiteral("/api/profile/")));
        // Two slashes lie within "/api/profile/" and one at its start, so a fourth would mean that
        // the segment had been split.
        EXPECT_EQ(url.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 3);
        // Decoding must give back the exact input, so "%2E%2E" stays those six characters and does
        // not turn into "..".
        EXPECT_EQ(url.path(QUrl::FullyDecoded), path + QString::fromLatin1(segment));
    }
}

} // namespace
