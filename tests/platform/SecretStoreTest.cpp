/*
 * Stores secrets through one side and reads them back through the other, with SecretStore and the
 * secret-tool command as the two clients of one keyring. That pins down the schema, attribute and
 * label other programs see, not just that the store agrees with itself. Tasks are driven to their
 * end by runTask, and the fixture empties the store after each test, so the tests share the
 * keyring but no items.
 */
#include "platform/SecretStore.h"

#include "RunTask.h"
#include "SecretToolRunner.h"

#include <gtest/gtest.h>

using test::runTask;
using test::secretTool;

namespace {

// The outer optional is empty when no item has the key. A stored empty value comes back as an
// engaged optional, so the two cases stay apart.
std::optional<QString> read(const QString& key) {
    return runTask(SecretStore::read(key));
}

class SecretStoreTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too. It clears only the store's own items, so a test that
    // stores foreign ones must clear those itself.
    void TearDown() override { runTask(SecretStore::removeAll()); }
};

TEST_F(SecretStoreTest, WrittenValuesAreWhatAnotherClientSees) {
    // Non-ASCII letters, quotes, a newline and an empty JSON field: the output of secret-tool is
    // compared untrimmed, so any re-encoding or added character shows.
    const QString value = QStringLiteral("{\"name\":\"Grüße ✓\",\n\"password\":\"\"}");
    runTask(SecretStore::write(QStringLiteral("user-profile"), value));

    EXPECT_EQ(read(QStringLiteral("user-profile")), value);
    const auto lookup =
        secretTool({"lookup", "xdg:schema", "org.velumi.Connect.Secret", "key", "user-profile"});
    EXPECT_EQ(lookup.exitCode, 0);
    EXPECT_EQ(lookup.out, value);
    const auto search = secretTool({"search", "key", "user-profile"});
    EXPECT_TRUE(search.out.contains(QStringLiteral("label = velumi: user-profile")))
        << search.out.toStdString();
}

TEST_F(SecretStoreTest, ReadsWhatAnotherClientStored) {
    // The secret goes in on standard input. The label differs from the one the store writes, so
    // the read must find the item by its attributes alone.
    secretTool({"store", "--label=x", "xdg:schema", "org.velumi.Connect.Secret", "key", "access-token"},
               "abc.def.ghi");
    EXPECT_EQ(read(QStringLiteral("access-token")), QStringLiteral("abc.def.ghi"));
}

TEST_F(SecretStoreTest, WriteReplacesAndKeysAreSeparate) {
    runTask(SecretStore::write(QStringLiteral("access-token"), QStringLiteral("one")));
    runTask(SecretStore::write(QStringLiteral("refresh-token"), QStringLiteral("two")));
    runTask(SecretStore::write(QStringLiteral("access-token"), QStringLiteral("three")));

    EXPECT_EQ(read(QStringLiteral("access-token")), QStringLiteral("three"));
    EXPECT_EQ(read(QStringLiteral("refresh-token")), QStringLiteral("two"));
    // Each item found prints one label line. Three writes to two keys must give 2; a write that
    // added instead of replacing would give 3.
    const auto all = secretTool({"search", "--all", "xdg:schema", "org.velumi.Connect.Secret"});
    EXPECT_EQ(all.out.count(QStringLiteral("label = ")), 2) << all.out.toStdString();
}

TEST_F(SecretStoreTest, EmptyValueIsStoredAndMissingKeyReadsAsNothing) {
    runTask(SecretStore::write(QStringLiteral("id-token"), QString()));
    // Qt treats null and empty strings as equal, so this checks that an item exists and is empty,
    // not which of the two it holds.
    EXPECT_EQ(read(QStringLiteral("id-token")), QString());
    EXPECT_EQ(read(QStringLiteral("cert")), std::nullopt);
}

TEST_F(SecretStoreTest, RemoveDeletesOneKeyAndToleratesMissingOnes) {
    runTask(SecretStore::write(QStringLiteral("cert"), QStringLiteral("c")));
    runTask(SecretStore::write(QStringLiteral("proxy-config"), QStringLiteral("p")));

    runTask(SecretStore::remove(QStringLiteral("cert")));
    // Removing a key twice, or one that was never written, must not throw: an exception would fail
    // the test here.
    runTask(SecretStore::remove(QStringLiteral("cert")));
    runTask(SecretStore::remove(QStringLiteral("never-stored")));

    EXPECT_EQ(read(QStringLiteral("cert")), std::nullopt);
    EXPECT_EQ(read(QStringLiteral("proxy-config")), QStringLiteral("p"));
}

TEST_F(SecretStoreTest, RemoveAllLeavesOtherItemsOfTheUser) {
    // Both foreign items reuse key names of the store, so a removeAll that matched on the key
    // alone would delete them.
    secretTool({"store", "--label=mail", "service", "mail", "key", "access-token"}, "users-own-secret");
    secretTool({"store", "--label=other app", "xdg:schema", "org.example.Other", "key", "user-profile"},
               "other-app");
    runTask(SecretStore::write(QStringLiteral("access-token"), QStringLiteral("a")));
    runTask(SecretStore::write(QStringLiteral("user-profile"), QStringLiteral("u")));

    runTask(SecretStore::removeAll());

    EXPECT_EQ(read(QStringLiteral("access-token")), std::nullopt);
    EXPECT_EQ(read(QStringLiteral("user-profile")), std::nullopt);
    EXPECT_EQ(secretTool({"lookup", "service", "mail"}).out, QStringLiteral("users-own-secret"));
    EXPECT_EQ(secretTool({"lookup", "xdg:schema", "org.example.Other"}).out, QStringLiteral("other-app"));
    // TearDown leaves these two behind, and a later search by key alone would find them.
    secretTool({"clear", "service", "mail"});
    secretTool({"clear", "xdg:schema", "org.example.Other"});
}

TEST_F(SecretStoreTest, ConcurrentOperationsAllComplete) {
    // A QCoro task starts at the call, not when it is awaited, so the three writes can overlap
    // before the first runTask.
    auto first = SecretStore::write(QStringLiteral("access-token"), QStringLiteral("a"));
    auto second = SecretStore::write(QStringLiteral("refresh-token"), QStringLiteral("r"));
    auto third = SecretStore::write(QStringLiteral("id-token"), QStringLiteral("i"));
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    auto a = SecretStore::read(QStringLiteral("access-token"));
    auto r = SecretStore::read(QStringLiteral("refresh-token"));
    EXPECT_EQ(runTask(std::move(a)), QStringLiteral("a"));
    EXPECT_EQ(runTask(std::move(r)), QStringLiteral("r"));
}

} // namespace
