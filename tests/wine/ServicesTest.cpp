// The Windows service factory and the data folder's inputs.
#include "platform/win32/Win32Services.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "common/DataPaths.h"
#include "helpers/TempFolder.h"
#include "platform/win32/Win32Shell.h"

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
    EXPECT_EQ(ResolveDataFolder(inputs),
              inputs.tapwellHome ? std::filesystem::path(*inputs.tapwellHome) : inputs.programFolder);
}

TEST(ServicesTest, TheShellStartsAProgramInTheFolderItIsGivenAndReportsAMissingOne) {
    test::TempFolder folder;
    const auto program = folder / "Caf\u00e9 Tapwell.exe";
    std::filesystem::copy_file(TAPWELL_STUB_EXE, program);
    Win32Shell shell;
    ShellRequest request;
    request.operation = "open";
    request.target = reinterpret_cast<const char*>(program.u8string().c_str());
    request.folder = reinterpret_cast<const char*>(folder.Path().u8string().c_str());
    request.show = kShowHidden;
    EXPECT_GT(shell.Open(request), 32);
    const auto until = GetTickCount() + 20000;
    while (!std::filesystem::exists(folder / "started.txt") && GetTickCount() < until) Sleep(50);
    EXPECT_TRUE(std::filesystem::exists(folder / "started.txt"));

    request.target = reinterpret_cast<const char*>((folder / "missing.exe").u8string().c_str());
    EXPECT_LE(shell.Open(request), 32);
}

}  // namespace
}  // namespace tapwell
