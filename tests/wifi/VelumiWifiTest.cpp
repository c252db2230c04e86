// VelumiWifi, the application's side of the Wi-Fi installer channel, against a handler of the test's
// own that records the calls.

#include "velumi_wifi/VelumiWifi.h"

#include "QtPrinters.h"
#include "RunTask.h"
#include "TestCertificates.h"
#include "platform/PlatformException.h"
#include "velumi_wifi/MethodChannel.h"
#include "velumi_wifi/WifiChannel.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vector>

using testing::HasSubstr;

using test::errorOf;

namespace {

PFXProfile profile(const QString& password = QString()) {
    return TestCertificates::shared().profile(password);
}

// Registers a handler that records every call and answers with `answer` (or throws `failure`).
class VelumiWifiTest : public testing::Test {
protected:
    void SetUp() override {
        channel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<QVariant> {
            calls.push_back(call);
            // The key as the handler gets it: VelumiWifi overwrites the shared text after the call.
            const std::optional<QString> key = call.argument(wifi_channel::privateKey);
            keysAtCall.push_back(key ? QString(key->constData(), key->size()) : QString());
            if (failure) {
                throw PlatformException(QStringLiteral("INSTALL_FAILED"), *failure);
            }
            co_return QVariant(answer); // a copy: co_return of an lvalue moves from it
        });
    }
    void TearDown() override { channel.setMethodCallHandler({}); }

    const MethodChannel channel{wifi_channel::name};
    std::vector<MethodCall> calls;
    std::vector<QString> keysAtCall;
    QVariant answer = true;
    std::optional<QString> failure;
};

TEST_F(VelumiWifiTest, InstallSendsTheFiveTextsInOrderAndGivesTheAnswer) {
    for (const bool installed : {true, false}) {
        calls.clear();
        keysAtCall.clear();
        answer = installed;
        EXPECT_EQ(test::runTask(VelumiWifi::install(profile())), installed);

        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, QStringLiteral("install"));
        ASSERT_TRUE(calls[0].arguments);
        const MethodArguments& arguments = *calls[0].arguments;
        ASSERT_EQ(arguments.size(), 5);
        const QStringList keys{arguments[0].first, arguments[1].first, arguments[2].first, arguments[3].first,
                               arguments[4].first};
        EXPECT_EQ(keys, (QStringList{QStringLiteral("clientCert"), QStringLiteral("privateKey"),
                                     QStringLiteral("identity"), QStringLiteral("serverName"),
                                     QStringLiteral("caCert")}));
        EXPECT_EQ(arguments[0].second, TestCertificates::shared().clientCert);
        ASSERT_EQ(keysAtCall.size(), 1u);
        EXPECT_TRUE(keysAtCall[0].startsWith(QStringLiteral("-----BEGIN PRIVATE KEY-----")));
        // Once the call is over, the plain key is overwritten wherever its text was shared.
        EXPECT_EQ(arguments[1].second.size(), keysAtCall[0].size());
        EXPECT_TRUE(std::all_of(arguments[1].second.cbegin(), arguments[1].second.cend(),
                                [](QChar c) { return c.isNull(); }));
        EXPECT_EQ(arguments[2].second, QStringLiteral("anonymous-7f3a@example.org"));
        EXPECT_EQ(arguments[3].second, QStringLiteral("radius.example.org"));
        EXPECT_EQ(arguments[4].second, TestCertificates::shared().caCert);
    }
}

TEST_F(VelumiWifiTest, InstallOpensABundleWithItsPassword) {
    EXPECT_TRUE(test::runTask(VelumiWifi::install(profile(QStringLiteral("bundle password")))));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argument(wifi_channel::clientCert), TestCertificates::shared().clientCert);
}

TEST_F(VelumiWifiTest, AnswerThatIsNotABooleanIsAnError) {
    for (const QVariant& notBoolean : {QVariant(), QVariant(QStringLiteral("true")), QVariant(1)}) {
        answer = notBoolean;
        EXPECT_THAT(errorOf(VelumiWifi::install(profile())), HasSubstr("instead of true or false"))
            << notBoolean.typeName();
    }
}

TEST_F(VelumiWifiTest, FailedCallOrConversionIsAnError) {
    failure = QStringLiteral("NetworkManager is not running");
    EXPECT_THAT(errorOf(VelumiWifi::install(profile())), HasSubstr("NetworkManager is not running"));
    EXPECT_THAT(errorOf(VelumiWifi::removeWifi()), HasSubstr("NetworkManager is not running"));

    failure.reset();
    calls.clear();
    PFXProfile wrongPassword = profile(QStringLiteral("right"));
    wrongPassword.password = SecretBuffer::fromText(QStringLiteral("wrong"));
    PFXProfile damaged = profile();
    damaged.data = SecretBuffer::fromText(QStringLiteral("not base64 !"));
    EXPECT_NE(errorOf(VelumiWifi::install(wrongPassword)), "(no error)");
    EXPECT_NE(errorOf(VelumiWifi::install(damaged)), "(no error)");
    EXPECT_TRUE(calls.empty()) << "nothing reaches the installer";
}

TEST_F(VelumiWifiTest, RemoveWifiSendsNoArgumentAndIgnoresTheAnswer) {
    answer = QStringLiteral("anything");
    test::runTask(VelumiWifi::removeWifi());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, QStringLiteral("removeWifi"));
    EXPECT_FALSE(calls[0].arguments);
}

} // namespace
