// Escape from another program stops the real program's runs whatever they
// hold: repetitions with nothing to wait for, a long burst of clicks, a long
// text. Afterwards the close image ends the program and its settings are
// written, the user's loop counts as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ProgramDriver.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"

namespace tapwell {
namespace {

using namespace test;

bool IsPressOf(const std::string& line, const std::string& what) { return line.rfind(what, 0) == 0; }

std::size_t Count(const TargetWindow& target, const std::string& prefix) {
    const std::vector<std::string> lines = target.Lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return IsPressOf(l, prefix); }));
}

class StopE2eTest : public OwnDisplayTest {
protected:
    void SetUp() override {
        OwnDisplayTest::SetUp();
        if (HasFatalFailure()) return;
        m_target = std::make_unique<TargetWindow>();
        ASSERT_TRUE(m_target->Ready());
    }

    void StartProgram(const std::string& settings) {
        m_home.Write("Settings.ini", settings);
        m_program = std::make_unique<ChildProcess>(std::vector<std::string>{
            "env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + m_home.Path().string(), TAPWELL_PROGRAM});
        ASSERT_TRUE(m_program->Started());
        ASSERT_TRUE(WaitForMainWindow(m_window)) << "the main window is at " << m_window.x << "," << m_window.y;
    }

    // The run holds the pointer at `held`: moved away, it comes back.
    bool PointerIsHeldAt(ScreenPoint held) {
        if (!MoveTo(5, 5)) return false;
        return WaitFor([&] { return PointerNow() == held; }, 3s);
    }

    // Stopped: the pointer stays where it was put, soon after the stop (a
    // busy machine may take a moment to deliver the key).
    bool PointerIsFree() {
        return WaitFor(
            [] {
                if (!MoveTo(7, 9)) return false;
                // Fixed: only time shows that the run no longer pulls it back.
                std::this_thread::sleep_for(300ms);
                return PointerNow() == ScreenPoint{7, 9};
            },
            5s);
    }

    // Escape once `before` lines starting with `prefix` have come from the
    // first step; then no more come. The number that came.
    std::size_t EscapeStopsTheFlowOf(const std::string& prefix, std::size_t before) {
        m_target->WaitForLines(
            before, [&](const std::string& l) { return IsPressOf(l, prefix); }, 20s);
        // Its number is green while it acts, and idle once Escape stopped it.
        EXPECT_TRUE(WaitFor([&] { return StepNumberPaint(m_window, 0) == NumberPaint::Green; }, 10s))
            << "the step's number is not green while it acts";
        EXPECT_TRUE(PressKey("Escape"));
        EXPECT_TRUE(WaitForIdleNumber(m_window, 0)) << "Escape did not stop the run";
        EXPECT_TRUE(TargetCaughtUp(*m_target)) << "the target logs nothing";
        const std::size_t afterStop = Count(*m_target, prefix);
        // Fixed: only time shows that nothing more comes.
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(TargetCaughtUp(*m_target)) << "the target logs nothing";
        EXPECT_EQ(Count(*m_target, prefix), afterStop) << prefix << " went on after Escape";
        EXPECT_GE(afterStop, before);
        return afterStop;
    }

    // Closes as a user does; the settings file as shut-down wrote it.
    ProfileFile CloseAndRead() {
        const std::string before = m_home.Read("Settings.ini");
        EXPECT_TRUE(ClickClose(m_window));
        // Waiting for an exit that will not come would hang the test.
        if (!WaitFor([&] { return m_home.Read("Settings.ini") != before; }, 10s)) {
            ADD_FAILURE() << "nothing was written";
            m_program.reset();
            return ProfileFile();
        }
        EXPECT_EQ(m_program->Wait(), 0);
        return ProfileFile::FromBytes(m_home.Read("Settings.ini"));
    }

    std::unique_ptr<TargetWindow> m_target;
    TempFolder m_home;
    std::unique_ptr<ChildProcess> m_program;
    WindowPlace m_window;
};

constexpr const char* kForm = "[FORM]\r\nLoop=yes\r\nStartMin=0\r\nMouseSaver=0\r\nAction=0\r\n";

TEST_F(StopE2eTest, EscapeEndsAStepThatRepeatsForEverWithNothingToDo) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(std::string("[StepCount]\r\n#=1\r\n[Clicks]\r\nTotal#=7\r\n"
                                                     "[X]\r\n0=640\r\n[Y]\r\n0=480\r\n[MIN]\r\n0=0\r\n"
                                                     "[SEC]\r\n0=0\r\n[#]\r\n0=0\r\n[L]\r\n0=x\r\n") +
                                         kForm));
    ASSERT_TRUE(ClickStart(m_window, 1));
    ASSERT_TRUE(PointerIsHeldAt({640, 480}));
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_TRUE(PointerIsFree());
    const ProfileFile written = CloseAndRead();
    EXPECT_EQ(written.Read("L", "0"), "x");
    EXPECT_EQ(written.Read("Clicks", "Total#"), "7");
}

TEST_F(StopE2eTest, ClosingDuringARunThatNeverWaitsStopsItAndSaves) {
    // The run holds the pointer on the close image itself, so the click that
    // closes cannot be pulled away from it between the move and the press.
    const ScreenPoint close = ClosePoint({"", kWindowLeft, kWindowTop});
    const std::string x = std::to_string(close.x), y = std::to_string(close.y);
    ASSERT_NO_FATAL_FAILURE(StartProgram("[StepCount]\r\n#=1\r\n[Clicks]\r\nTotal#=3\r\n[X]\r\n0=" + x +
                                         "\r\n[Y]\r\n0=" + y +
                                         "\r\n[MIN]\r\n0=0\r\n[SEC]\r\n0=0\r\n[#]\r\n0=0\r\n"
                                         "[L]\r\n0=250000\r\n" +
                                         kForm));
    ASSERT_TRUE(ClickStart(m_window, 1));
    ASSERT_TRUE(PointerIsHeldAt(close));
    const ProfileFile written = CloseAndRead();
    EXPECT_EQ(written.Read("L", "0"), "250000");
    EXPECT_EQ(written.Read("Clicks", "Total#"), "3");
}

TEST_F(StopE2eTest, EscapeEndsALoopedSingleClickJobWithNothingToDo) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(std::string("[StepCount]\r\n#=1\r\n[Clicks]\r\nTotal#=0\r\n"
                                                     "[Time]\r\nX=300\r\nY=200\r\nMIN=0\r\nSEC=0\r\n#=0\r\n") +
                                         kForm));
    // "Enable Single Click Feature" from the menu on the right button.
    ASSERT_NO_FATAL_FAILURE(ChooseFromMainMenu(m_window, "OneOrMulti"));
    // The panel's LOOP on, then its START.
    ASSERT_TRUE(ClickControl(m_window, "Image11"));
    ASSERT_TRUE(ClickControl(m_window, "Image9"));
    ASSERT_TRUE(PointerIsHeldAt({300, 200}));
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_TRUE(PointerIsFree());
    const ProfileFile written = CloseAndRead();
    EXPECT_EQ(written.Read("Time", "X"), "300");
}

TEST_F(StopE2eTest, EscapeEndsABurstAtOnce) {
    // 32,767 clicks, 21 times: seconds of clicking even at 120,000 a second,
    // so Escape comes in the middle however slow the machine is to send it.
    ASSERT_NO_FATAL_FAILURE(StartProgram(std::string("[StepCount]\r\n#=1\r\n[Clicks]\r\nTotal#=0\r\n"
                                                     "[X]\r\n0=600\r\n[Y]\r\n0=300\r\n[MIN]\r\n0=0\r\n"
                                                     "[SEC]\r\n0=0\r\n[#]\r\n0=32767\r\n[L]\r\n0=20\r\n") +
                                         kForm));
    ASSERT_TRUE(ClickStart(m_window, 1));
    EXPECT_LT(EscapeStopsTheFlowOf("ButtonPress", 200), 32767u * 21);
    const ProfileFile written = CloseAndRead();
    EXPECT_EQ(written.Read("#", "0"), "32767");
}

// Smooth pointer on: Escape in the middle of a glide ends the run there. The
// target hears the key and the clicks in the server's order, so a click that
// comes after the key was sent after it.
TEST_F(StopE2eTest, EscapeDuringAGlideClicksNothingAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(std::string("[StepCount]\r\n#=2\r\n[Clicks]\r\nTotal#=0\r\n"
                                                     "[X]\r\n0=300\r\n1=1000\r\n[Y]\r\n0=700\r\n1=300\r\n"
                                                     "[MIN]\r\n0=0\r\n1=0\r\n[SEC]\r\n0=0\r\n1=0\r\n"
                                                     "[#]\r\n0=1\r\n1=1\r\n[L]\r\n0=0\r\n1=0\r\n") +
                                         kForm + "SmoothPointer=1\r\n"));
    ASSERT_TRUE(ClickStart(m_window, 2));
    ASSERT_GE(m_target
                  ->WaitForLines(
                      2, [](const std::string& l) { return IsPressOf(l, "ButtonPress"); }, 20s)
                  .size(),
              2u);
    // Between the two places, away from both.
    ASSERT_TRUE(WaitFor(
        [] {
            const ScreenPoint p = PointerNow();
            return p.x > 450 && p.x < 850;
        },
        10s));
    ASSERT_TRUE(PressKey("Escape"));
    // The second step's number, green while it glides, is idle once Escape stopped the run.
    ASSERT_TRUE(WaitForIdleNumber(m_window, 1)) << "Escape did not stop the run";
    ASSERT_TRUE(TargetCaughtUp(*m_target)) << "the target logs nothing";
    const std::vector<std::string> lines = m_target->Lines();
    const auto escape = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return IsPressOf(l, "KeyPress keysym=Escape "); });
    ASSERT_NE(escape, lines.end());
    EXPECT_EQ(std::count_if(escape, lines.end(), [](const std::string& l) { return IsPressOf(l, "ButtonPress"); }), 0)
        << "clicked after Escape";
    // Fixed: only time shows that nothing more comes.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(m_target->Lines().size(), lines.size()) << "the run went on";
}

TEST_F(StopE2eTest, EscapeEndsALongTextAndTheWindowStaysLive) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(std::string("[StepCount]\r\n#=1\r\n[Clicks]\r\nTotal#=0\r\n"
                                                     "[X]\r\n0=600\r\n[Y]\r\n0=300\r\n[MIN]\r\n0=0\r\n"
                                                     "[SEC]\r\n0=0\r\n[#]\r\n0=1\r\n[L]\r\n0=0\r\n"
                                                     "[TextSendEnabled]\r\n0=1\r\n[TextType]\r\n0={a 1000000}\r\n") +
                                         kForm));
    ASSERT_TRUE(ClickStart(m_window, 1));
    EXPECT_LT(EscapeStopsTheFlowOf("KeyPress keysym=a ", 300), 1000000u);
    const ProfileFile written = CloseAndRead();
    EXPECT_EQ(written.Read("TextType", "0"), "{a 1000000}");
}

}  // namespace
}  // namespace tapwell
