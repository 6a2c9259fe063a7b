// The Windows service factory and the data folder's inputs.
#include "platform/win32/Win32Services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "common/DataPaths.h"

namespace tapwell {
namespace {

TEST(ServicesTest, EveryServiceButTheDialogsComesFromItsWin32Backend) {
    PlatformServices services = CreateWin32Services();
    EXPECT_TRUE(services.problem.empty());
    EXPECT_NE(services.input, nullptr);
    EXPECT_NE(services.eventLoop, nullptr);
    EXPECT_NE(services.shell, nullptr);
    EXPECT_NE(services.systemInfo, nullptr);
    EXPECT_NE(services.autostart, nullptr);
    EXPECT_EQ(services.dialogs, nullptr);
    EXPECT_TRUE(services.systemInfo->QueryVersion().known);
}

TEST(ServicesTest, TheProgramFolderHoldsThisExecutable) {
    const DataFolderInputs inputs = GatherWin32DataFolderInputs();
    EXPECT_TRUE(std::filesystem::exists(inputs.programFolder / "test_wine.exe"));
    EXPECT_TRUE(inputs.programFolderWritable);  // the build folder
    EXPECT_FALSE(std::filesystem::exists(inputs.programFolder / "tapwell-write-probe.tmp"));
    EXPECT_TRUE(inputs.xdgConfigHome.has_value());
    EXPECT_EQ(ResolveDataFolder(inputs), inputs.tapwellHome ? std::filesystem::path(*inputs.tapwellHome)
                                                            : inputs.programFolder);
}

}  // namespace
}  // namespace tapwell
