// Names outside ASCII keep their letters through every request and the keyring, also when the
// service's JSON answers name no charset (JSON is UTF-8 all the same).

#include "ServiceClientFixture.h"

using test::runTask;

namespace {

using TextTest = test::ServiceClientTest;

class NameRoundTripTest : public TextTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NameRoundTripTest, RenameListUpdateAndKeyring) {
    auto scenario = service().scenario();
    scenario.jsonWithoutCharset = !GetParam();
    service().setScenario(scenario);
    PFXProfile device = signInWithDeviceProfile();

    for (const QString& name :
         {QString::fromUtf8("Büro 📶"), QString::fromUtf8("Café Ångström – Ελλάδα 日本")}) {
        SCOPED_TRACE(name.toStdString());
        // Rename: the service stores the name as sent, the keyring holds the renamed profile.
        runTask(device.setName(Api::instance(), name));
        EXPECT_EQ(device.name, name);
        const auto services = service().profiles();
        ASSERT_EQ(services.size(), 1u);
        EXPECT_EQ(services[0].name, name.toStdString());
        EXPECT_EQ(runTask(api().getLocalUserPFXProfile())->name, name);

        // List.
        const QList<Profile> listed = runTask(Profile::getUserProfiles(Api::instance()));
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].name, name);

        // Update: the name the service answers is stored as it came.
        device.name = QStringLiteral("stale");
        runTask(device.update(Api::instance()));
        EXPECT_EQ(device.name, name);
        EXPECT_EQ(runTask(api().getLocalUserPFXProfile())->name, name);
    }
}

INSTANTIATE_TEST_SUITE_P(Charset, NameRoundTripTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "utf8Named" : "noCharset"; });

} // namespace
