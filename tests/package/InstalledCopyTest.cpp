// The program as the Debian package installs it (unpacked into a scratch root
// by the package test), run on an Xvfb of its own: a copy whose folder the
// user cannot write keeps its data in $XDG_CONFIG_HOME/tapwell, reads it from
// there and writes it back there when closed; a new user's first start there
// greets and offers the tutorial.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "helpers/XvfbServer.h"
#include "helpers/ChildProcess.h"
#include "helpers/TempFolder.h"
#include "common/Version.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The user the program runs as when the tests run as root, who may write
// every folder: nobody, for whom /usr/bin is not writable, as for any user.
constexpr int kUnprivilegedId = 65534;

std::vector<std::string> AsTheUser(std::vector<std::string> command) {
    if (geteuid() != 0) return command;
    std::vector<std::string> prefixed{"setpriv", "--reuid=" + std::to_string(kUnprivilegedId),
                                      "--regid=" + std::to_string(kUnprivilegedId), "--clear-groups", "--"};
    prefixed.insert(prefixed.end(), command.begin(), command.end());
    return prefixed;
}

// A folder the user can write: handed to nobody when we are root.
void GiveToTheUser(const fs::path& folder) {
    if (geteuid() != 0) return;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::chown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId), 0) << entry.path();
    }
    ASSERT_EQ(::chown(folder.c_str(), kUnprivilegedId, kUnprivilegedId), 0) << folder;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The installed /usr/bin as it is for a user: no writing, whoever we are, and
// writable again afterwards, so that the next package test can clear the root.
class ReadOnlyBin {
public:
    explicit ReadOnlyBin(fs::path bin) : m_bin(std::move(bin)) {
        fs::permissions(m_bin, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    ~ReadOnlyBin() { fs::permissions(m_bin, fs::perms::owner_write, fs::perm_options::add); }
    ReadOnlyBin(const ReadOnlyBin&) = delete;
    ReadOnlyBin& operator=(const ReadOnlyBin&) = delete;

private:
    fs::path m_bin;
};

// The installed program, as the user, with its data in `config`/tapwell.
std::unique_ptr<test::ChildProcess> StartInstalled(const test::XvfbServer& server, const test::TempFolder& config,
                                                   const test::TempFolder& home) {
    const fs::path program = fs::path(TAPWELL_PACKAGE_ROOT) / "usr" / "bin" / "tapwell";
    return std::make_unique<test::ChildProcess>(
        AsTheUser({"env", "-u", "TAPWELL_HOME", "-u", "XDG_RUNTIME_DIR", "DISPLAY=" + server.Name(),
                   "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + config.Path().string(), "HOME=" + home.Path().string(),
                   program.string()}),
        test::ChildOptions{});
}

// Whether a window of that exact name is on the screen.
bool WindowNamed(const std::string& name) {
    return !test::ProgramOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}).empty();
}

TEST(InstalledCopyTest, AFirstStartWithAnEmptyDataFolderGreetsAndOffersTheTutorial) {
    const fs::path bin = fs::path(TAPWELL_PACKAGE_ROOT) / "usr" / "bin";
    ASSERT_TRUE(fs::exists(bin / "tapwell")) << "the package test unpacks it";
    const ReadOnlyBin readOnly(bin);
    test::TempFolder config, home;
    ASSERT_NO_FATAL_FAILURE(GiveToTheUser(config.Path()));
    ASSERT_NO_FATAL_FAILURE(GiveToTheUser(home.Path()));

    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    const auto tapwell = StartInstalled(server, config, home);
    ASSERT_TRUE(tapwell->Started());

    // The greeting, titled with the program's name and version (the missing
    // file's message is titled "Tapwell"); No, and the tutorial opens.
    const std::string caption = AppCaption();
    ASSERT_TRUE(test::WaitFor([&] { return WindowNamed(caption); }, 20s)) << "no greeting";
    EXPECT_FALSE(WindowNamed("Tapwell"));
    ASSERT_TRUE(test::PressKey("Escape"));
    EXPECT_TRUE(test::WaitFor([] { return WindowNamed("Simulator"); }, 10s)) << "no tutorial";
    // The default settings are the user's now, and the tutorial has cleared the flag.
    const auto settings = config / "tapwell" / "Settings.ini";
    EXPECT_TRUE(test::WaitFor(
        [&] { return ProfileFile::FromBytes(config.Read("tapwell/Settings.ini")).Read("FORM", "FirstRun") == "1"; },
        10s))
        << config.Read("tapwell/Settings.ini");
    EXPECT_EQ(ProfileFile::FromBytes(config.Read("tapwell/Settings.ini")).Read("StepCount", "#"), "1");

    test::WindowPlace window;
    ASSERT_TRUE(test::WaitForMainWindow(window));
    ASSERT_TRUE(test::ClickClose(window));
    EXPECT_EQ(tapwell->Wait(), 0);
    EXPECT_TRUE(fs::exists(settings));
}

TEST(InstalledCopyTest, AReadOnlyCopysOwnSettingsFileSeedsTheUsersFolder) {
    const fs::path bin = fs::path(TAPWELL_PACKAGE_ROOT) / "usr" / "bin";
    ASSERT_TRUE(fs::exists(bin / "tapwell")) << "the package test unpacks it";
    // A copy that came with settings of its own, in a folder the user cannot write.
    const std::string own = "[StepCount]\r\n#=3\r\n[X]\r\n2=77\r\n[FORM]\r\nFirstRun=1\r\n";
    { std::ofstream(bin / "Settings.ini", std::ios::binary) << own; }
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> removeIt(
        &bin, [](const fs::path* folder) { fs::remove(*folder / "Settings.ini"); });
    const ReadOnlyBin readOnly(bin);
    test::TempFolder config, home;
    ASSERT_NO_FATAL_FAILURE(GiveToTheUser(config.Path()));
    ASSERT_NO_FATAL_FAILURE(GiveToTheUser(home.Path()));

    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    const auto tapwell = StartInstalled(server, config, home);
    ASSERT_TRUE(tapwell->Started());
    test::WindowPlace window;
    ASSERT_TRUE(test::WaitForMainWindow(window));
    // No message of a missing file, no greeting: the copy's own settings.
    EXPECT_FALSE(WindowNamed("Tapwell"));
    EXPECT_FALSE(WindowNamed(AppCaption()));
    EXPECT_EQ(config.Read("tapwell/Settings.ini"), own);
    ASSERT_TRUE(test::ClickClose(window));
    EXPECT_EQ(tapwell->Wait(), 0);
    EXPECT_EQ(ProfileFile::FromBytes(config.Read("tapwell/Settings.ini")).Read("StepCount", "#"), "3");
}

TEST(InstalledCopyTest, KeepsItsDataInTheConfigFolderWhenItsFolderIsNotWritable) {
    const fs::path bin = fs::path(TAPWELL_PACKAGE_ROOT) / "usr" / "bin";
    const fs::path program = bin / "tapwell";
    ASSERT_TRUE(fs::exists(program)) << program << ": the package test unpacks it";
    const std::vector<std::string> installed = FolderNames(bin);
    // As /usr/bin is for a user: no writing, whoever we are. Writable again
    // afterwards, so that the next package test can clear the root.
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(bin, writable, fs::perm_options::remove);
    const std::unique_ptr<const fs::path, void (*)(const fs::path*)> restore(
        &bin, [](const fs::path* folder) { fs::permissions(*folder, fs::perms::owner_write, fs::perm_options::add); });
    ASSERT_NE(test::RunProgram(AsTheUser({"test", "-w", bin.string()})), 0)
        << "the program's folder is writable for the user the program runs as";

    test::TempFolder config, home;
    fs::create_directories(config / "tapwell");
    // What the user had stored before (line ends as another editor left them,
    // so the program's own write shows).
    const std::string stored =
        "[StepCount]\n#=3\n[Clicks]\nTotal#=41\n[FORM]\nLoop=no\nStartMin=0\nMouseSaver=0\nAction=0\n";
    config.Write("tapwell/Settings.ini", stored);
    ASSERT_NO_FATAL_FAILURE(GiveToTheUser(config.Path()));
    ASSERT_NO_FATAL_FAILURE(GiveToTheUser(home.Path()));

    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    test::ChildProcess tapwell(
        AsTheUser({"env", "-u", "TAPWELL_HOME", "-u", "XDG_RUNTIME_DIR", "DISPLAY=" + server.Name(),
                   "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + config.Path().string(), "HOME=" + home.Path().string(),
                   program.string()}),
        test::ChildOptions{});
    ASSERT_TRUE(tapwell.Started());

    // Three rows, as stored: the window stands where start-up puts it once
    // the table is loaded.
    test::WindowPlace window;
    ASSERT_TRUE(test::WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;
    ASSERT_TRUE(test::ClickClose(window));
    const auto rewritten = [&] { return config.Read("tapwell/Settings.ini").find("\r\n") != std::string::npos; };
    EXPECT_TRUE(test::WaitFor(rewritten, 10s)) << config.Read("tapwell/Settings.ini");
    EXPECT_EQ(tapwell.Wait(), 0);

    const ProfileFile written = ProfileFile::FromBytes(config.Read("tapwell/Settings.ini"));
    EXPECT_EQ(written.Read("StepCount", "#"), "3");
    EXPECT_EQ(written.Read("Clicks", "Total#"), "41");
    EXPECT_EQ(FolderNames(bin), installed) << "the program wrote into its own folder";
    EXPECT_FALSE(fs::exists(home / ".config" / "tapwell")) << "XDG_CONFIG_HOME was not followed";
}

}  // namespace
}  // namespace tapwell
