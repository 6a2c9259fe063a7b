/*
 * Runs the shared services contract against X11 on an Xvfb server, and checks what CreateServices
 * reports when no display can be had, how input watching starts and stops, and what the POSIX
 * version and folder queries return. The display is chosen through the process environment, so a
 * test first changes DISPLAY or WAYLAND_DISPLAY through a ScopedEnvironment and only then calls
 * CreateServices. When that object goes out of scope the old values come back, which keeps one
 * test's display from leaking into the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "contracts/ServicesContract.h"
#include "helpers/ChildProcess.h"
#include "helpers/XvfbServer.h"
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
        // Only the first Set of a name records the old value. A test that sets DISPLAY twice would
        // otherwise save its own first value and restore that at the end.
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv may invalidate the pointer from getenv. An
            // unset variable is kept as nullopt, which is not the same as one set to an empty
            // string.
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

using contract::ServicesContract;

// The X11 desktop on an Xvfb of its own, started when the services are made.
class X11ServicesSubject : public contract::ServicesSubject {
public:
    PlatformServices Create() override {
        // The server's name is known only once it has started, so DISPLAY can be set only after
        // this line, and it must be set before CreateServices runs.
        m_server = std::make_unique<test::XvfbServer>();
        // ASSERT returns without a value and so cannot be used in a function that returns one;
        // EXPECT records the failure and goes on.
        EXPECT_FALSE(m_server->Name().empty()) << "Xvfb did not start";
        m_environment.Set("DISPLAY", m_server->Name());
        return CreateServices();
    }
    DataFolderInputs Gather() override { return GatherDataFolderInputs(); }
    bool MakesDialogs() const override { return true; }
    bool KnowsWindowsVersion() const override { return false; }
    ScreenSize Screen() const override { return {test::XvfbServer::kWidth, test::XvfbServer::kHeight}; }
    std::string ProgramFileName() const override { return "test_platform"; }
    std::string ConfigHomeVariable() const override { return "XDG_CONFIG_HOME"; }
    std::string HomeVariable() const override { return "HOME"; }
    void SetEnvironment(const std::string& name, const std::optional<std::string>& value) override {
        m_environment.Set(name.c_str(), value);
    }

private:
    // Members are destroyed in reverse order of declaration, so this one has to stay above
    // m_server.
    ScopedEnvironment m_environment;  // put back after the server has gone
    std::unique_ptr<test::XvfbServer> m_server;
};

INSTANTIATE_TEST_SUITE_P(X11, ServicesContract,
                         ::testing::Values(contract::ServicesBackend{
                             "X11", [] { return std::make_unique<X11ServicesSubject>(); }}),
                         contract::ServicesBackendName);

// EXPECT rather than ASSERT, so that one run names each of these services that was made despite
// the problem.
void ExpectNoServices(const PlatformServices& services) {
    EXPECT_EQ(services.input, nullptr);
    EXPECT_EQ(services.eventLoop, nullptr);
    EXPECT_EQ(services.dialogs, nullptr);
    EXPECT_EQ(services.shell, nullptr);
    EXPECT_EQ(services.systemInfo, nullptr);
    EXPECT_EQ(services.autostart, nullptr);
}

// No compositor answers at wayland-0 here: neither backend can be had.
TEST(CreateServicesTest, WaylandWithoutXOrTheWlrootsProtocolsIsNamed) {
    ScopedEnvironment environment;
    // DISPLAY has to be absent here: when it is set, the X display is tried even though
    // WAYLAND_DISPLAY is there too.
    environment.Set("DISPLAY", std::nullopt);
    environment.Set("WAYLAND_DISPLAY", "wayland-0");
    const PlatformServices services = CreateServices();
    EXPECT_NE(services.problem.find("Wayland session without X11 support"), std::string::npos) << services.problem;
    EXPECT_NE(services.problem.find("zwlr_virtual_pointer_manager_v1"), std::string::npos) << services.problem;
    ExpectNoServices(services);
}

TEST(CreateServicesTest, NoDisplayAtAllSaysDisplayIsNotSet) {
    ScopedEnvironment environment;
    // A missing DISPLAY and an empty one must give the same message. The cast is needed because a
    // bare nullptr and a string literal would not give the list a single element type.
    for (const char* display : {static_cast<const char*>(nullptr), ""}) {
        environment.Set("DISPLAY", display ? std::optional<std::string>(display) : std::nullopt);
        environment.Set("WAYLAND_DISPLAY", std::nullopt);
        const PlatformServices services = CreateServices();
        EXPECT_NE(services.problem.find("DISPLAY is not set"), std::string::npos) << services.problem;
        // With WAYLAND_DISPLAY removed as well, the message must not send the user looking for a
        // Wayland session.
        EXPECT_EQ(services.problem.find("Wayland"), std::string::npos) << services.problem;
        // What it suggests is there in an installed program: no script of the source tree.
        EXPECT_NE(services.problem.find("xvfb-run tapwell"), std::string::npos) << services.problem;
        EXPECT_EQ(services.problem.find("scripts/"), std::string::npos) << services.problem;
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

// The X11 services read the screen, the whole of the display the input takes.
TEST(X11CreateServicesTest, TheScreenCanBeReadWhereTheInputGoes) {
    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty());
    ScopedEnvironment environment;
    environment.Set("DISPLAY", server.Name());
    PlatformServices services = CreateServices();
    // Stops the test here on failure, since the lines below dereference the services.
    ASSERT_EQ(services.problem, "");
    ASSERT_NE(services.screen, nullptr);
    EXPECT_EQ(services.screen->CannotRead(), "");
    EXPECT_EQ(services.screen->Size(), services.input->GetScreenSize());
    Image corner;
    EXPECT_TRUE(services.screen->Read({0, 0, 8, 8}, corner));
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
    // An empty function would throw when called, so it is checked first.
    ASSERT_TRUE(services.watchInput);
    int arrived = 0;
    bool escapeSeen = false;
    services.watchInput([&] {
        ++arrived;
        // A tap is reported by one query only, so the result is kept: a later wake-up, such as the
        // one for the key's release, must not turn it back to false.
        escapeSeen = escapeSeen || services.input->GetAsyncKeyState(kVkEscape) != 0;
    });
    ASSERT_EQ(test::RunProgram({"xdotool", "key", "Escape"}), 0);
    // The loop ends as soon as Escape is seen; the five seconds only bound a failing run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!escapeSeen && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    }
    EXPECT_TRUE(escapeSeen);
    EXPECT_GT(arrived, 0);

    // An empty function ends the watch. The count is taken after that and before the second key
    // press, so any increase comes from a watch that should be over.
    services.watchInput({});
    const int before = arrived;
    ASSERT_EQ(test::RunProgram({"xdotool", "key", "Escape"}), 0);
    // Twenty rounds of event processing give a leftover callback its chance to run before the
    // count is compared.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(arrived, before) << "a stopped watch still woke";
}

TEST(PosixSystemInfoTest, ThisIsNotWindows) {
    // An unknown version must also leave its numbers at 0, so that no caller reads them as a
    // Windows release.
    const OsVersion version = PosixSystemInfo().QueryVersion();
    EXPECT_FALSE(version.known);
    EXPECT_EQ(version.platformId, 0);
    EXPECT_EQ(version.major, 0);
}

// The contract finds this program in the folder; it is the running executable's.
TEST(GatherDataFolderInputsTest, TheProgramFolderIsTheRunningExecutables) {
    const DataFolderInputs inputs = GatherDataFolderInputs();
    char exe[4096] = {};
    // readlink adds no terminating zero. The zeroed array and the one byte held back supply it,
    // and a failure returns -1, which stops the test.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(inputs.programFolder, std::filesystem::path(exe).parent_path());
    // Whether the folder is writable depends on where the tests run, so the expected value is
    // asked of the system instead of being fixed.
    EXPECT_EQ(inputs.programFolderWritable, access(inputs.programFolder.c_str(), W_OK) == 0);
}

}  // namespace
}  // namespace tapwell
