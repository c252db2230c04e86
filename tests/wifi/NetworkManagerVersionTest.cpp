// Which NetworkManager versions pass a private connection's files to the supplicant as blobs, and which
// know "domain-match".

#include "velumi_wifi/NetworkManagerVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(NetworkManagerVersionTest, BlobsFrom1522And1543And1560On) {
    const struct {
        const char* version;
        bool blobs;
    } cases[] = {
        {"1.42.4", false},       {"1.52.1", false}, {"1.52.2", true},  {"1.53.90", false},
        {"1.54.0", false},       {"1.54.2", false}, {"1.54.3", true},  {"1.56.0", true},
        {"1.58.1-1.fc43", true}, {"2.0", true},     {"0.9.10", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wifi::handsPrivateFilesAsBlobs(QVersionNumber::fromString(QString::fromLatin1(c.version))),
                  c.blobs)
            << c.version;
    }
}

TEST(NetworkManagerVersionTest, DomainMatchFrom124On) {
    EXPECT_FALSE(wifi::supportsDomainMatch(QVersionNumber::fromString(QStringLiteral("1.22.16"))));
    EXPECT_TRUE(wifi::supportsDomainMatch(QVersionNumber::fromString(QStringLiteral("1.24.0"))));
    EXPECT_TRUE(wifi::supportsDomainMatch(QVersionNumber::fromString(QStringLiteral("1.42.4"))));
}

} // namespace
