/*
 * Runs the fake autostart entry through the shared contract suite, then checks what the fake adds:
 * a log of calls and a failure that can be switched on and off. The subject hands the contract one
 * working entry, its registered path and a separate entry that refuses.
 */
#include "platform/fake/FakeAutostart.h"

#include <gtest/gtest.h>

#include "contracts/AutostartContract.h"

namespace tapwell {
namespace {

using contract::AutostartContract;

class FakeAutostartSubject : public contract::AutostartSubject {
public:
    Autostart& Entry() override { return m_autostart; }
    std::optional<std::filesystem::path> Registered() override { return m_autostart.Registered(); }
    // The fake stores the path unchanged, so even the program with a space in its folder is
    // expected back without quotes.
    std::filesystem::path Expected(const std::filesystem::path& program) override { return program; }
    std::vector<std::filesystem::path> Programs() override {
        return {"/opt/tapwell/tapwell", "/opt/my apps/tapwell", "/tmp/Gr\u00fc\u00dfe/tapwell"};
    }
    std::unique_ptr<Autostart> Broken() override {
        auto broken = std::make_unique<FakeAutostart>();
        broken->SetFailure("the entry is locked");
        return broken;
    }

private:
    FakeAutostart m_autostart;
};

INSTANTIATE_TEST_SUITE_P(Fake, AutostartContract,
                         ::testing::Values(contract::AutostartBackend{
                             "Fake", [] { return std::make_unique<FakeAutostartSubject>(); }}),
                         contract::AutostartBackendName);

TEST(FakeAutostartTest, RecordsEveryCallAndAScriptedFailureChangesNothing) {
    FakeAutostart autostart;
    ASSERT_TRUE(autostart.Register("/opt/a/tapwell").ok);
    autostart.SetFailure("locked");
    const AutostartResult failed = autostart.Unregister();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, "locked");
    EXPECT_EQ(autostart.Registered(), std::optional<std::filesystem::path>("/opt/a/tapwell"));
    autostart.SetFailure(std::nullopt);
    EXPECT_TRUE(autostart.Unregister().ok);
    EXPECT_EQ(autostart.Registered(), std::nullopt);
    // The refused call is logged as well, which is why "unregister" stands twice: once while
    // locked, once when it succeeded.
    EXPECT_EQ(autostart.Calls(), (std::vector<std::string>{"register /opt/a/tapwell", "unregister", "unregister"}));
}

}  // namespace
}  // namespace tapwell
