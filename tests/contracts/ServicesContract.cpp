/*
 * Holds each platform's service factory, and the inputs that pick its data folder, to the same
 * expectations. SetUp builds a fresh subject from the test parameter, and the tests reach the
 * system through it alone. What differs between systems, such as the screen or variable names, is
 * asked of the subject.
 */
#include "contracts/ServicesContract.h"

#include <filesystem>

namespace tapwell::contract {

std::string ServicesBackendName(const ::testing::TestParamInfo<ServicesBackend>& info) { return info.param.name; }

// Each test program instantiates the contracts of the backends it has.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServicesContract);

void ServicesContract::SetUp() {
    m_subject = GetParam().make();
    // A fatal failure here makes GoogleTest skip the test body, which would dereference the null
    // subject.
    ASSERT_NE(m_subject, nullptr);
}

TEST_P(ServicesContract, AUsableDesktopGivesEveryService) {
    const PlatformServices services = Subject().Create();
    EXPECT_EQ(services.problem, "");
    // Fatal, unlike the plain null checks, because this pointer is dereferenced below.
    ASSERT_NE(services.input, nullptr);
    EXPECT_NE(services.eventLoop, nullptr);
    EXPECT_NE(services.shell, nullptr);
    ASSERT_NE(services.systemInfo, nullptr);
    EXPECT_NE(services.autostart, nullptr);
    // Fails both ways: dialogs missing where promised, or made where not.
    EXPECT_EQ(services.dialogs != nullptr, Subject().MakesDialogs());
    EXPECT_EQ(services.input->GetScreenSize(), Subject().Screen());
    EXPECT_EQ(services.systemInfo->QueryVersion().known, Subject().KnowsWindowsVersion());
}

TEST_P(ServicesContract, TheProgramFolderHoldsThisProgram) {
    const DataFolderInputs inputs = Subject().Gather();
    EXPECT_TRUE(std::filesystem::exists(inputs.programFolder / Subject().ProgramFileName())) << inputs.programFolder;
    EXPECT_TRUE(inputs.programFolderWritable);  // the build folder
    EXPECT_FALSE(std::filesystem::exists(inputs.programFolder / "tapwell-write-probe.tmp"));
}

TEST_P(ServicesContract, TheDataFolderInputsComeFromTheEnvironment) {
    Subject().SetEnvironment("TAPWELL_HOME", "/srv/tapwell");
    Subject().SetEnvironment(Subject().ConfigHomeVariable(), "/home/u/.cfg");
    Subject().SetEnvironment(Subject().HomeVariable(), "/home/u");
    const DataFolderInputs inputs = Subject().Gather();
    EXPECT_EQ(inputs.tapwellHome, std::optional<std::string>("/srv/tapwell"));
    EXPECT_EQ(inputs.xdgConfigHome, std::optional<std::string>("/home/u/.cfg"));
    EXPECT_EQ(inputs.home, std::optional<std::string>("/home/u"));
    // All three variables are set, so TAPWELL_HOME must win over the other two.
    EXPECT_EQ(ResolveDataFolder(inputs), std::filesystem::path("/srv/tapwell"));

    Subject().SetEnvironment("TAPWELL_HOME", std::nullopt);
    Subject().SetEnvironment(Subject().ConfigHomeVariable(), std::nullopt);
    const DataFolderInputs bare = Subject().Gather();
    // A removed variable must read as absent, not as an empty string.
    EXPECT_EQ(bare.tapwellHome, std::nullopt);
    EXPECT_EQ(bare.xdgConfigHome, std::nullopt);
    // Home stays set, so it alone must not displace the program folder below.
    EXPECT_EQ(bare.home, std::optional<std::string>("/home/u"));
    // A writable program folder is the data folder when nothing names another.
    EXPECT_EQ(ResolveDataFolder(bare), bare.programFolder);
}

}  // namespace tapwell::contract
