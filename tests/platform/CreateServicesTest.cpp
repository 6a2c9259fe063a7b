#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "helpers/ChildProcess.h"
#include "XvfbServer.h"
#include <QCoreApplication>
#include <chrono>
#include "helpers/TempFolder.h"
#include "platform/CreateServices.h"
#include "platform/posix/PosixSystemInfo.h"

namespace tapwell {
namespace {

// Sets (or, with nothing, removes) environment variables for one test and
// puts the old values back afterwards.
class ScopedEnvironment {
public:
    void Set(const char* name, std::optional<std::string> value) {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

void ExpectNoServices(const PlatformServices& services) {
    EXPECT_EQ(services.input, nullptr);
    EXPECT_EQ(services.eventLoop, nullptr);
    EXPECT_EQ(services.dialogs, nullptr);
    EXPECT_EQ(services.shell, nullptr);
    EXPECT_EQ(services.systemInfo, nullptr);
    EXPECT_EQ(services.autostart, nullptr);
}

TEST(CreateServicesTest, WaylandWithoutXIsNamedAsNotSupportedYet) {
    ScopedEnvironment environment;
    environment.Set("DISPLAY", std::nullopt);
    environment.Set("WAYLAND_DISPLAY", "wayland-0");
    const PlatformServices services = CreateServices();
    EXPECT_NE(services.problem.find("Wayland is not supported yet"), std::string::npos) << services.problem;
    ExpectNoServices(services);
}

TEST(CreateServicesTest, NoDisplayAtAllSaysDisplayIsNotSet) {
    ScopedEnvironment environment;
    for (const char* display : {static_cast<const char*>(nullptr), ""}) {
        environment.Set("DISPLAY", display ? std::optional<std::string>(display) : std::nullopt);
        environment.Set("WAYLAND_DISPLAY", std::nullopt);
        const PlatformServices services = CreateServices();
        EXPECT_NE(services.problem.find("DISPLAY is not set"), std::string::npos) << services.problem;
        EXPECT_EQ(services.problem.find("Wayland"), std::string::npos) << services.problem;
        ExpectNoServices(services);
    }
}

TEST(CreateServicesTest, ADisplayWithoutAServerIsNamed) {
    ScopedEnvironment environment;
    environment.Set("DISPLAY", ":4711");
    environment.Set("WAYLAND_DISPLAY", "wayland-0");  // XWayland's display is used when given
    const PlatformServices services = CreateServices();
    EXPECT_NE(services.problem.find("cannot open the X display \":4711\""), std::string::npos) << services.problem;
    ExpectNoServices(services);
}

TEST(X11CreateServicesTest, AUsableDisplayGivesEveryService) {
    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty());
    ScopedEnvironment environment;
    environment.Set("DISPLAY", server.Name());
    const PlatformServices services = CreateServices();
    EXPECT_EQ(services.problem, "");
    ASSERT_NE(services.input, nullptr);
    EXPECT_NE(services.eventLoop, nullptr);
    EXPECT_NE(services.dialogs, nullptr);
    EXPECT_NE(services.shell, nullptr);
    ASSERT_NE(services.systemInfo, nullptr);
    EXPECT_NE(services.autostart, nullptr);
    EXPECT_EQ(services.input->GetScreenSize(), (ScreenSize{test::XvfbServer::kWidth, test::XvfbServer::kHeight}));
    EXPECT_FALSE(services.systemInfo->QueryVersion().known);
}

// A key pressed by another program wakes the front-end at once, not at the
// next poll of the key state.
TEST(X11CreateServicesTest, InputArrivingIsHeardAtOnce) {
    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty());
    ScopedEnvironment environment;
    environment.Set("DISPLAY", server.Name());
    PlatformServices services = CreateServices();
    ASSERT_EQ(services.problem, "");
    ASSERT_TRUE(services.watchInput);
    int arrived = 0;
    bool escapeSeen = false;
    services.watchInput([&] {
        ++arrived;
        escapeSeen = escapeSeen || services.input->GetAsyncKeyState(kVkEscape) != 0;
    });
    ASSERT_EQ(test::RunProgram({"xdotool", "key", "Escape"}), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!escapeSeen && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    }
    EXPECT_TRUE(escapeSeen);
    EXPECT_GT(arrived, 0);

    services.watchInput({});
    const int before = arrived;
    ASSERT_EQ(test::RunProgram({"xdotool", "key", "Escape"}), 0);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(arrived, before) << "a stopped watch still woke";
}

TEST(PosixSystemInfoTest, ThisIsNotWindows) {
    const OsVersion version = PosixSystemInfo().QueryVersion();
    EXPECT_FALSE(version.known);
    EXPECT_EQ(version.platformId, 0);
    EXPECT_EQ(version.major, 0);
}

TEST(GatherDataFolderInputsTest, ReadsTheProgramFolderAndTheEnvironment) {
    ScopedEnvironment environment;
    environment.Set("TAPWELL_HOME", "/srv/tapwell");
    environment.Set("XDG_CONFIG_HOME", "/home/u/.cfg");
    environment.Set("HOME", "/home/u");
    const DataFolderInputs inputs = GatherDataFolderInputs();
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(inputs.programFolder, std::filesystem::path(exe).parent_path());
    EXPECT_EQ(inputs.programFolderWritable, access(inputs.programFolder.c_str(), W_OK) == 0);
    EXPECT_EQ(inputs.tapwellHome, std::optional<std::string>("/srv/tapwell"));
    EXPECT_EQ(inputs.xdgConfigHome, std::optional<std::string>("/home/u/.cfg"));
    EXPECT_EQ(inputs.home, std::optional<std::string>("/home/u"));

    environment.Set("TAPWELL_HOME", std::nullopt);
    environment.Set("XDG_CONFIG_HOME", std::nullopt);
    const DataFolderInputs bare = GatherDataFolderInputs();
    EXPECT_EQ(bare.tapwellHome, std::nullopt);
    EXPECT_EQ(bare.xdgConfigHome, std::nullopt);
    EXPECT_EQ(bare.home, std::optional<std::string>("/home/u"));
}

}  // namespace
}  // namespace tapwell
