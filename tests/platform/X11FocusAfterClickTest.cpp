// Text typed after a click lands in the window clicked, under a window manager
// that gives the focus on a click (openbox: the click reaches the window
// through its grab, and keys sent at once would overtake it).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "helpers/KeyWindows.h"
#include "helpers/XvfbServer.h"
#include "engine/Clicks.h"
#include "helpers/ChildProcess.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/x11/X11InputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;

constexpr int kTrials = 50;
constexpr std::size_t kTyped = 5;  // "hello"

class X11FocusAfterClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.Name().empty()) << "Xvfb did not start";
        m_windows = std::make_unique<test::KeyWindows>(m_server.Name());
        ASSERT_TRUE(m_windows->Connected());
        test::ChildOptions options;
        options.quiet = true;
        options.noInput = true;
        options.environment = {"DISPLAY=" + m_server.Name()};
        m_windowManager =
            std::make_unique<test::ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"}, options);
        ASSERT_TRUE(m_windowManager->Started()) << "openbox did not start (scripts/install-deps installs it)";
        ASSERT_TRUE(m_windows->WindowManagerRuns(10s)) << "openbox did not take over the screen";
        m_windows->Open();
        std::string problem;
        m_input = X11InputOps::Open(m_server.Name().c_str(), problem);
        ASSERT_NE(m_input, nullptr) << problem;
    }

    void TearDown() override {
        m_input.reset();
        m_windowManager.reset();  // before the server goes
    }

    // What a step that clicks and types does; whether the focus came in time.
    bool ClickAndType(ScreenPoint at) {
        {
            HeldPointerMove move(*m_input);
            move.MoveTo(at);
            ClickLeftTimes(*m_input, m_loop, "1");
        }
        const bool focused = AwaitFocusAfterClick(*m_input, m_loop);
        SendKeys(*m_input, m_loop, "hello", true);
        return focused;
    }

    test::XvfbServer m_server;
    std::unique_ptr<test::KeyWindows> m_windows;
    std::unique_ptr<test::ChildProcess> m_windowManager;
    std::unique_ptr<X11InputOps> m_input;
    QtEventLoop m_loop;
};

TEST_F(X11FocusAfterClickTest, TextTypedAfterAClickGoesToTheWindowClicked) {
    // The first window gets the focus; from then on each trial clicks the other.
    ClickAndType(m_windows->Middle(0));
    m_windows->KeysReceived(kTyped, 3s);
    int astray = 0;
    std::string trials;
    for (int trial = 0; trial < kTrials; ++trial) {
        const std::size_t clicked = (trial + 1) % 2;
        const bool focused = ClickAndType(m_windows->Middle(clicked));
        const std::array<std::size_t, 2> got = m_windows->KeysReceived(kTyped, 3s);
        const bool landed = got[clicked] == kTyped && got[1 - clicked] == 0;
        if (!landed) ++astray;
        trials += landed ? (focused ? '.' : 't') : (focused ? 'x' : 'T');
    }
    EXPECT_EQ(astray, 0) << "trials (x: keys went to the other window; T: so, after the focus did not come in time; "
                            "t: the focus did not come in time, the keys landed all the same): "
                         << trials;
}

}  // namespace
}  // namespace tapwell
