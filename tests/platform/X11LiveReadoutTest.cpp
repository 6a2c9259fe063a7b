// The POS read-out follows the pointer while the program idles, also when
// another program warps it: a warp brings no input event to wake the polls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "helpers/XProbe.h"
#include "helpers/XvfbServer.h"
#include "app/Tapwell.h"
#include "helpers/TempFolder.h"
#include "platform/CreateServices.h"
#include "platform/x11/X11PointerWatch.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;

class X11LiveReadoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.Name().empty()) << "Xvfb did not start";
        const char* display = std::getenv("DISPLAY");
        if (display) m_oldDisplay = display;
        setenv("DISPLAY", m_server.Name().c_str(), 1);
        m_probe = std::make_unique<test::XProbe>(m_server.Name());
        ASSERT_TRUE(m_probe->Connected());
        m_services = CreateServices();
        ASSERT_TRUE(m_services.problem.empty()) << m_services.problem;
        ASSERT_TRUE(m_services.watchInput) << "the X11 backend tells of arriving input";
        m_app =
            std::make_unique<Tapwell>(TapwellServices{*m_services.input, *m_services.eventLoop, *m_services.dialogs,
                                                      *m_services.shell, *m_services.systemInfo, *m_services.autostart},
                                      m_folder.Path());
        // As the program's start does.
        m_services.watchInput([this] { m_app->InputArrived(); });
        m_app->SetInputWakeUps(true);
    }

    void TearDown() override {
        if (m_services.watchInput) m_services.watchInput({});
        m_app.reset();
        if (m_oldDisplay.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", m_oldDisplay.c_str(), 1);
        }
    }

    // Lets the program's loop run until `done` or the time-out.
    bool RunUntil(const std::function<bool()>& done, Clock::duration timeout) {
        EventLoop& loop = *m_services.eventLoop;
        const TimePoint deadline = loop.Now() + timeout;
        while (!done()) {
            if (loop.Now() >= deadline) return false;
            loop.WaitForEvents(std::min(deadline, loop.Now() + 10ms));
        }
        return true;
    }

    bool ReadoutShows(int x, int y) const {
        return m_app->State().capture->liveX == std::to_string(x) && m_app->State().capture->liveY == std::to_string(y);
    }

    test::XvfbServer m_server;
    std::string m_oldDisplay;
    std::unique_ptr<test::XProbe> m_probe;
    test::TempFolder m_folder;
    PlatformServices m_services;
    std::unique_ptr<Tapwell> m_app;
};

TEST_F(X11LiveReadoutTest, APointerWarpedWhileIdleShowsInTheReadout) {
    const ScreenPoint places[] = {{400, 300}, {17, 701}, {1000, 5}};
    for (const ScreenPoint at : places) {
        // Quiet long enough for the polls to sleep.
        ASSERT_TRUE(RunUntil([this] { return !m_app->Timers().f12AndPause->Enabled(); }, 5s))
            << "the polls never slept";
        m_probe->WarpPointer(at);
        // Generous: the pointer is asked after ten times a second.
        EXPECT_TRUE(RunUntil([&] { return ReadoutShows(at.x, at.y); }, 1s))
            << "POS shows " << m_app->State().capture->liveX << "," << m_app->State().capture->liveY << " for " << at.x
            << "," << at.y;
    }
}

}  // namespace
}  // namespace tapwell

namespace tapwell {
namespace {

// The watch tells of a pointer that moved with no input event, and of nothing
// while it stands still.
TEST(X11PointerWatchTest, TellsOfAWarpAndOfNothingElse) {
    test::XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    test::XProbe probe(server.Name());
    ASSERT_TRUE(probe.Connected());
    std::atomic<int> moves{0};
    auto watch = X11PointerWatch::Start(server.Name().c_str(), [&moves] { ++moves; });
    ASSERT_NE(watch, nullptr);
    const auto waitFor = [&moves](int count, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (moves < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
        return moves.load();
    };
    EXPECT_EQ(waitFor(1, 4 * X11PointerWatch::kInterval), 0) << "nothing moved";
    for (int i = 1; i <= 3; ++i) {
        probe.WarpPointer({100 * i, 50 * i});
        EXPECT_EQ(waitFor(i, 2s), i);
    }
    EXPECT_EQ(waitFor(4, 4 * X11PointerWatch::kInterval), 3) << "the pointer stood still";
}

}  // namespace
}  // namespace tapwell
