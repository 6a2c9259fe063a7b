/*
 * Holds every start-at-log-on backend to one behaviour, with each test run once per backend
 * parameter. A test registers or unregisters through the backend's entry, then reads the result
 * back through the subject, so it does not rely on the backend's own report alone. Setup and
 * teardown both unregister, because the entry may outlive a test.
 */
#include "contracts/AutostartContract.h"

namespace tapwell::contract {

std::string AutostartBackendName(const ::testing::TestParamInfo<AutostartBackend>& info) { return info.param.name; }

// Each test program instantiates the contracts of the backends it has.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AutostartContract);

void AutostartContract::SetUp() {
    m_subject = GetParam().make();
    ASSERT_NE(m_subject, nullptr);
    ASSERT_TRUE(m_subject->Entry().Unregister().ok);  // no entry left from elsewhere
}

void AutostartContract::TearDown() {
    // Runs even when SetUp failed, hence the null check. The result is dropped because this is
    // only cleanup.
    if (m_subject) (void)m_subject->Entry().Unregister();
}

TEST_P(AutostartContract, RegisterThenUnregisterLeavesNoEntry) {
    for (const std::filesystem::path& program : Subject().Programs()) {
        // Goes through UTF-8 because string() may fail or lose characters on Windows when a path
        // is not ASCII.
        const std::u8string name = program.u8string();
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const AutostartResult registered = Subject().Entry().Register(program);
        EXPECT_TRUE(registered.ok) << registered.reason;
        // Compared with Expected rather than with the program itself, since a backend may have the
        // entry start another path.
        EXPECT_EQ(Subject().Registered(), Subject().Expected(program));
        const AutostartResult unregistered = Subject().Entry().Unregister();
        EXPECT_TRUE(unregistered.ok) << unregistered.reason;
        EXPECT_EQ(Subject().Registered(), std::nullopt);
    }
}

TEST_P(AutostartContract, RegisteringAgainReplacesTheEntry) {
    const std::vector<std::filesystem::path> programs = Subject().Programs();
    // Replacement can only be seen with two different programs, and the indexing below relies on
    // this check.
    ASSERT_GE(programs.size(), 2u);
    ASSERT_TRUE(Subject().Entry().Register(programs[0]).ok);
    ASSERT_TRUE(Subject().Entry().Register(programs[1]).ok);
    EXPECT_EQ(Subject().Registered(), Subject().Expected(programs[1]));
}

TEST_P(AutostartContract, UnregisteringAnEntryThatIsGoneIsNoFailure) {
    ASSERT_EQ(Subject().Registered(), std::nullopt);
    // The first round already finds no entry, and the second shows that repeating the call changes
    // nothing.
    for (int i = 0; i < 2; ++i) {
        const AutostartResult result = Subject().Entry().Unregister();
        EXPECT_TRUE(result.ok) << result.reason;
    }
    EXPECT_EQ(Subject().Registered(), std::nullopt);
}

TEST_P(AutostartContract, AnEntryThatCannotBeWrittenFailsWithAReason) {
    std::unique_ptr<Autostart> broken = Subject().Broken();
    ASSERT_NE(broken, nullptr);
    const AutostartResult result = broken->Register(Subject().Programs().front());
    EXPECT_FALSE(result.ok);
    // The result's conversion to bool has to agree with its ok field.
    EXPECT_FALSE(static_cast<bool>(result));
    EXPECT_FALSE(result.reason.empty());
}

}  // namespace tapwell::contract
