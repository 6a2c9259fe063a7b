// The real engine on the real desktop backends: X11 input on an Xvfb of the
// test's own, Qt's event loop with every window timer running, and the target
// client's log as the record of what another program received.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "E2eSupport.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "app/Tapwell.h"
#include "helpers/StepRows.h"
#include "helpers/TempFolder.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/x11/X11InputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::RunProgram;

// A window that passes each change to a handler of the test's choosing.
class WatchingWindow : public NullWindowHost {
public:
    void StateChanged(StateChanges changes) override {
        if (onChange) onChange(changes);
    }
    std::function<void(StateChanges)> onChange;
};

// The marker that closes a run's record: F9 typed through the same X
// connection after the run, so the server has handled everything the run
// sent before it.
bool IsMarker(const std::string& line) { return line.rfind("KeyPress keysym=F9 ", 0) == 0; }

class EngineE2eTest : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        std::string problem;
        m_input = X11InputOps::Open(m_server.Name().c_str(), problem);
        ASSERT_NE(m_input, nullptr) << problem;
        m_target = std::make_unique<test::TargetWindow>();
        ASSERT_TRUE(m_target->Ready());
        m_app = std::make_unique<Tapwell>(TapwellServices{*m_input, m_loop, m_dialogs, m_shell, m_system, m_autostart},
                                          m_folder.Path());
        m_app->SetWindowHost(&m_window);
        // Nothing to minimise, and the pointer is the runs' alone.
        m_app->EditState().options.Edit().startMin = false;
        m_app->EditState().options.Edit().mouseSaver = false;
    }

    void TearDown() override {
        if (m_app) m_app->SetWindowHost(nullptr);
        // No run may have needed a box.
        EXPECT_EQ(m_dialogs.Log(), std::vector<std::string>{});
    }

    // A table of steps: {x, y, minutes, seconds, clicks, loops}.
    void SetSteps(const std::vector<std::vector<std::string>>& rows) { test::FillSteps(m_app->EditState(), rows); }

    // Everything the target received up to now.
    std::vector<std::string> ReceivedSoFar() {
        EXPECT_TRUE(m_input->SendKeyStrokes({KeyStroke{NamedKey::F9, 0, false, false, false}}, true));
        std::vector<std::string> lines = test::LinesBefore(*m_target, IsMarker, 10s);
        // Which modifier key carries Shift, Ctrl or Alt is the backend's
        // choice; the keys typed with them show the modifiers in their state.
        std::erase_if(lines, [](const std::string& line) {
            test::LoggedKey key;
            return test::ParseKeyPress(line, key) && test::IsModifierKeysym(key.keysym);
        });
        return lines;
    }

    test::TempFolder m_folder;
    std::unique_ptr<X11InputOps> m_input;
    QtEventLoop m_loop;
    ScriptedDialogs m_dialogs;
    RecordingShell m_shell;
    FakeSystemInfo m_system;
    FakeAutostart m_autostart;
    WatchingWindow m_window;
    std::unique_ptr<Tapwell> m_app;
    std::unique_ptr<test::TargetWindow> m_target;
};

TEST_F(EngineE2eTest, SingleClickJobWithoutLoopClicksThreeTimesAtItsPosition) {
    SingleClickState& single = m_app->EditState().single.Edit();
    single.job = SingleClickJob{"250", "260", "0", "0.05", "3"};
    single.loop = false;

    m_app->Command3_Click();

    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{
                                   "ButtonPress button=1 x=250 y=260",
                                   "ButtonRelease button=1 x=250 y=260",
                                   "ButtonPress button=1 x=250 y=260",
                                   "ButtonRelease button=1 x=250 y=260",
                                   "ButtonPress button=1 x=250 y=260",
                                   "ButtonRelease button=1 x=250 y=260",
                               }));
}

// Left and right buttons, a glide between the positions, and a text that
// holds modifiers, a named key, braces and characters the keyboard map lacks.
TEST_F(EngineE2eTest, ThreeStepTableClicksGlidesAndTypes) {
    SetSteps({{"100", "120", "0", "0.05", "2", "0"},
              {"700", "500", "0", "0.05", "1", "0"},
              {"300", "400", "0", "0.05", "1", "0"}});
    Step& right = m_app->EditState().table.Edit().Row(1);
    right.button = ClickButton::Right;
    Step& typing = m_app->EditState().table.Edit().Row(2);
    typing.typing = true;
    typing.textToType = "+ab^c{END}{{}x{}}\xC3\xA9\xE2\x82\xAC";  // ... é€
    m_app->EditState().options.Edit().smoothPointer = true;
    m_app->EditState().run.Edit().tableLoop = false;

    m_app->Command2_Click();

    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{
                                   "ButtonPress button=1 x=100 y=120",
                                   "ButtonRelease button=1 x=100 y=120",
                                   "ButtonPress button=1 x=100 y=120",
                                   "ButtonRelease button=1 x=100 y=120",
                                   "ButtonPress button=3 x=700 y=500",
                                   "ButtonRelease button=3 x=700 y=500",
                                   "ButtonPress button=1 x=300 y=400",
                                   "ButtonRelease button=1 x=300 y=400",
                                   // The run's own End before the text.
                                   "KeyPress keysym=End state=0x0 text=",
                                   "KeyPress keysym=A state=0x1 text=A",
                                   "KeyPress keysym=b state=0x0 text=b",
                                   "KeyPress keysym=c state=0x4 text=\\x03",
                                   "KeyPress keysym=End state=0x0 text=",
                                   "KeyPress keysym=braceleft state=0x1 text={",
                                   "KeyPress keysym=x state=0x0 text=x",
                                   "KeyPress keysym=braceright state=0x1 text=}",
                                   "KeyPress keysym=eacute state=0x0 text=\xC3\xA9",
                                   // Bound to a spare key code by its Unicode keysym.
                                   "KeyPress keysym=U20AC state=0x0 text=\xE2\x82\xAC",
                               }));
}

// Escape is polled from the desktop's global key state: it stops the run
// although another program has the focus.
TEST_F(EngineE2eTest, EscapeFromAnotherProgramEndsAWaitingRunBeforeItsClick) {
    SetSteps({{"400", "300", "1", "0", "1", "0"}});
    EngineState& state = m_app->EditState();
    bool pressed = false;
    m_window.onChange = [&](StateChanges changes) {
        // The hint line shows the interval as the wait begins.
        if (!changes.Has(StateChange::Hint) || pressed || state.hint->text != "60.0") return;
        pressed = true;
        QTimer::singleShot(0, [] { RunProgram({"xdotool", "key", "Escape"}); });
    };

    m_app->Command2_Click();

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(state.run->stopRequested);
    EXPECT_FALSE(state.run->runActive);
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>{"KeyPress keysym=Escape state=0x0 text=\\x1b"}));
}

// F12, pressed in another program, copies the pointer's position into the
// capture row and moves on to the next row.
TEST_F(EngineE2eTest, F12FromAnotherProgramFillsRowsWithThePointerPosition) {
    SetSteps({{"", "", "0", "1", "1", "0"}, {"", "", "0", "1", "1", "0"}, {"", "", "0", "1", "1", "0"}});
    EngineState& state = m_app->EditState();
    const std::vector<std::pair<std::string, std::string>> points = {{"111", "222"}, {"333", "444"}, {"555", "66"}};
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& [x, y] = points[i];
        SCOPED_TRACE(x + "," + y);
        ASSERT_EQ(RunProgram({"xdotool", "mousemove", x, y}), 0);
        ASSERT_TRUE(test::RunLoopUntil(
            m_loop, [&] { return state.capture->liveX == x && state.capture->liveY == y; }, 5s));
        ASSERT_EQ(RunProgram({"xdotool", "key", "F12"}), 0);
        const Step& row = state.table->Row(static_cast<int>(i));
        // Copied while F12 was seen, moved on once it was seen released.
        ASSERT_TRUE(test::RunLoopUntil(
            m_loop, [&] { return !row.x.empty() && !state.capture->f12Held; }, 5s));
    }

    std::vector<std::pair<std::string, std::string>> filled;
    for (const Step& row : state.table->Rows()) filled.emplace_back(row.x, row.y);
    EXPECT_EQ(filled, points);
    EXPECT_EQ(ReceivedSoFar(), (std::vector<std::string>(3, "KeyPress keysym=F12 state=0x0 text=")));
}

}  // namespace
}  // namespace tapwell
