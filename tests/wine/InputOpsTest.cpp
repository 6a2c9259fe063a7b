// The engine's input operations against a window of this process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contracts/InputOpsContract.h"
#include "engine/Clicks.h"
#include "engine/KeyDescription.h"
#include "platform/win32/Win32EventLoop.h"
#include "engine/KeyDescription.h"
#include "platform/win32/Win32InputOps.h"

namespace tapwell {
namespace {

// A button message as the window got it, with the position in client coordinates.
struct Received {
    UINT message;
    int x;
    int y;
};

// Globals, because the window procedure is a plain function with no pointer to the fixture. SetUp
// empties them for each test, and they need no lock, as the window's messages are handled on the
// test's thread.
std::vector<Received> g_received;
std::wstring g_typed;

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // LOWORD and HIWORD are unsigned; the cast to short restores the sign, so 0xFFFF is
            // stored as -1 and not 65535.
            g_received.push_back({message, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        // WM_CHAR comes from TranslateMessage in the pump, so typed text arrives here only while
        // messages are pumped.
        case WM_CHAR: g_typed.push_back(static_cast<wchar_t>(wParam)); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Handles messages for at least the time given, and one round even for 0. The unsigned subtraction
// stays right when the tick count wraps around.
void PumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps until input arrives, but at most 10 ms, so the loop neither spins nor misses its
        // end by long.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < milliseconds);
}

using contract::InputOpsContract;

class Win32InputOpsSubject : public contract::InputOpsSubject {
public:
    InputOps& Input() override { return m_input; }
    // Asks the system directly and not through m_input, so the contract compares the backend with
    // an independent reading.
    ScreenPoint PointerSeenByOthers() override {
        POINT point{};
        ::GetCursorPos(&point);
        return {static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)};
    }
    // The input passes this thread's low-level mouse hook, which needs its messages handled.
    void Settle() override { PumpFor(10); }

private:
    Win32InputOps m_input;
};

INSTANTIATE_TEST_SUITE_P(Win32, InputOpsContract,
                         ::testing::Values(contract::InputOpsBackend{
                             "Win32", [] { return std::make_unique<Win32InputOpsSubject>(); }}),
                         contract::InputOpsBackendName);

class InputOpsTest : public ::testing::Test {
protected:
    static constexpr int kLeft = 100, kTop = 80, kWidth = 300, kHeight = 200;

    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TargetProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TapwellClickTarget";
        RegisterClassW(&windowClass);
        // A popup without a border has its client area at the window's own corner, so a click at
        // screen x kLeft + 40 is received as x 40. Topmost keeps other windows from covering the
        // target.
        m_window = CreateWindowExW(WS_EX_TOPMOST, L"TapwellClickTarget", L"target", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                                   kWidth, kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        // Keystrokes go to the focused window of the foreground thread. The pump below lets the
        // activation settle before the records are emptied.
        SetForegroundWindow(m_window);
        SetFocus(m_window);
        PumpFor(100);
        g_received.clear();
        g_typed.clear();
    }
    void TearDown() override { DestroyWindow(m_window); }

    HWND m_window = nullptr;
    Win32InputOps m_input;
};

TEST_F(InputOpsTest, TheScreenSizeIsTheSystemsMetrics) {
    const ScreenSize size = m_input.GetScreenSize();
    EXPECT_EQ(size.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(size.height, GetSystemMetrics(SM_CYSCREEN));
    // The window must fit on the primary screen, or the clicks of the other tests would miss it.
    EXPECT_GT(size.width, kLeft + kWidth);
    EXPECT_GT(size.height, kTop + kHeight);
}

TEST_F(InputOpsTest, LeftAndRightClicksReachTheWindowUnderThePointer) {
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 40, kTop + 30));
    ASSERT_TRUE(m_input.ClickLeft());
    // The pointer moves on before the left click is pumped. The click must still be received at
    // 40, 30, as the message carries the position it was made at.
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 120, kTop + 90));
    PumpFor(100);
    ASSERT_TRUE(m_input.ClickRight());
    PumpFor(200);
    ASSERT_EQ(g_received.size(), 4u);
    const UINT expected[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_received[i].message, expected[i]);
        EXPECT_EQ(g_received[i].x, i < 2 ? 40 : 120);
        EXPECT_EQ(g_received[i].y, i < 2 ? 30 : 90);
    }
}

TEST_F(InputOpsTest, AnAbsoluteMoveLandsOnTheScaledPoint) {
    const ScreenSize size = m_input.GetScreenSize();
    const int x = kLeft + 150;
    const int y = kTop + 100;
    // The normalised range 0..65535 spans the primary screen.
    const auto nx = static_cast<std::int32_t>((x * 65536 + size.width - 1) / size.width);
    // Rounded up, so that scaling back does not fall one pixel short. On a screen 1080 high, y 180
    // becomes 10923, which scales back to just over 180, where 10922 would come to just under.
    const auto ny = static_cast<std::int32_t>((y * 65536 + size.height - 1) / size.height);
    ASSERT_TRUE(m_input.MoveAbsolute(nx, ny));
    PumpFor(50);
    const ScreenPoint at = m_input.GetCursorPos();
    EXPECT_NEAR(at.x, x, 1);
    EXPECT_NEAR(at.y, y, 1);
    ASSERT_TRUE(m_input.ClickLeft());
    PumpFor(100);
    ASSERT_FALSE(g_received.empty());
    EXPECT_NEAR(g_received[0].x, 150, 1);
    EXPECT_NEAR(g_received[0].y, 100, 1);
}

TEST_F(InputOpsTest, KeystrokesTypeIntoTheFocusedWindow) {
    // The + is Shift for the b after it, which gives B, and END produces no character, so four
    // characters arrive.
    const auto strokes = ParseKeyDescription("Ab1+b{END}");
    ASSERT_TRUE(m_input.SendKeyStrokes(strokes, true));
    PumpFor(200);
    EXPECT_EQ(g_typed, L"Ab1B");
}

TEST_F(InputOpsTest, AKeyHeldDownShowsInItsState) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = VK_F6;
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    // Sent with SendInput directly, so the test does not rest on the backend's own typing. The
    // check of the pressed key is an EXPECT, so the release below is still sent when it fails and
    // F6 does not stay down.
    SendInput(1, &down, sizeof down);
    PumpFor(50);
    // The high bit tells whether the key is down now; the mask drops the low bit, which is about
    // earlier presses. 0x75 is VK_F6.
    EXPECT_NE(m_input.GetAsyncKeyState(0x75) & 0x8000, 0);
    SendInput(1, &up, sizeof up);
    PumpFor(50);
    EXPECT_EQ(m_input.GetAsyncKeyState(0x75) & 0x8000, 0);
}

// The engine's own routines on the Win32 backends: a glide, a burst of
// clicks pumped through the event loop, and typed text.
TEST_F(InputOpsTest, TheEnginesGlideAndClickBurstReachTheWindow) {
    Win32EventLoop loop;
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 5, kTop + 5));
    // From 5, 5 the target is 56 pixels to the right and 39 down. The odd distance cannot be
    // covered exactly in steps of 2.
    GlideTo(m_input, loop, static_cast<std::int16_t>(kLeft + 61), static_cast<std::int16_t>(kTop + 44));
    // Steps of 2 pixels end within one of the target; the run then sets it exactly.
    const ScreenPoint glided = m_input.GetCursorPos();
    EXPECT_NEAR(glided.x, kLeft + 61, 1);
    EXPECT_NEAR(glided.y, kTop + 44, 1);
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 61, kTop + 44));
    ClickLeftTimes(m_input, loop, "3");
    ClickRightTimes(m_input, loop, "1.5");  // rounds to 2
    PumpFor(200);
    // Three left and two right clicks, with a press and a release for each, make ten messages; the
    // first six are the left ones.
    ASSERT_EQ(g_received.size(), 10u);
    for (size_t i = 0; i < g_received.size(); ++i) {
        SCOPED_TRACE(i);
        const bool left = i < 6;
        const bool down = i % 2 == 0;
        EXPECT_EQ(g_received[i].message,
                  left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP));
        EXPECT_EQ(g_received[i].x, 61);
        EXPECT_EQ(g_received[i].y, 44);
    }
    // The ~ stands for Enter, which reaches the window as the character \r.
    EXPECT_TRUE(SendKeys(m_input, loop, "Hi~", true));
    PumpFor(200);
    EXPECT_EQ(g_typed, L"Hi\r");
}

// A recording hears left and right presses where they happened and keys as
// the key notation types them; Shift, Ctrl and Alt alone, auto-repeat, and
// what happens before the start or after the stop are not heard.
TEST_F(InputOpsTest, ARecordingHearsPressesAndKeysAsTyped) {
    InputRecorder* recorder = m_input.Recorder();
    ASSERT_NE(recorder, nullptr);
    const auto key = [](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        return input;
    };
    // One SendInput call puts its events in the queue as a block, so other input cannot slip in
    // between a modifier and its key. The pump then lets the recorder's hook see them.
    const auto send = [](std::vector<INPUT> inputs) {
        ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        PumpFor(50);
    };
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 5, kTop + 5));
    ASSERT_TRUE(m_input.ClickLeft());
    send({key('Q', false), key('Q', true)});
    recorder->StartRecording();
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 40, kTop + 30));
    ASSERT_TRUE(m_input.ClickLeft());
    PumpFor(50);
    send({key(VK_SHIFT, false), key(VK_SHIFT, true), key(VK_CONTROL, false), key(VK_CONTROL, true)});
    send({key(VK_SHIFT, false), key('H', false), key('H', true), key(VK_SHIFT, true), key('I', false), key('I', false),
          key('I', true)});
    // Shift is held over both keys. The plus sign is expected as {+}, since a bare + means Shift
    // in the notation.
    send({key(VK_SHIFT, false), key('1', false), key('1', true), key(VK_OEM_PLUS, false), key(VK_OEM_PLUS, true),
          key(VK_SHIFT, true)});
    // Where the key types no printable character the modifier stays in the notation: Ctrl with A
    // gives ^a, and one held Shift gives both +{TAB} and +{F5}.
    send({key(VK_RETURN, false), key(VK_RETURN, true), key(VK_CONTROL, false), key('A', false), key('A', true),
          key(VK_CONTROL, true), key(VK_SHIFT, false), key(VK_TAB, false), key(VK_TAB, true), key(VK_F5, false),
          key(VK_F5, true), key(VK_SHIFT, true)});
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 120, kTop + 90));
    ASSERT_TRUE(m_input.ClickRight());
    PumpFor(100);

    std::vector<std::string> heard;
    std::vector<Milliseconds> times;
    // Writes each entry as a line of text, so one comparison checks the kind, the order and the
    // place or key together.
    for (const RecordedInput& input : recorder->TakeRecorded()) {
        if (input.kind == RecordedInput::Kind::Key) {
            heard.push_back("key " + WriteKeyStroke(input.stroke));
        } else {
            heard.push_back(std::string(input.button == ClickButton::Left ? "left " : "right ") +
                            std::to_string(input.at.x) + "," + std::to_string(input.at.y));
        }
        times.push_back(input.sinceStart);
    }
    const std::string first = std::to_string(kLeft + 40) + "," + std::to_string(kTop + 30);
    const std::string last = std::to_string(kLeft + 120) + "," + std::to_string(kTop + 90);
    EXPECT_EQ(heard, (std::vector<std::string>{"left " + first, "key H", "key i", "key !", "key {+}", "key {ENTER}",
                                               "key ^a", "key +{TAB}", "key +{F5}", "right " + last}));
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    ASSERT_FALSE(times.empty());
    EXPECT_LT(times.back(), Milliseconds(5000));

    recorder->StopRecording();
    // TakeRecorded above already emptied the list, so anything found after this click and key
    // would have been heard after the stop.
    ASSERT_TRUE(m_input.ClickLeft());
    send({key('Z', false), key('Z', true)});
    EXPECT_TRUE(recorder->TakeRecorded().empty());
}

// The click watcher is called in the low-level hook: before the window
// under the pointer has the press. What it answers goes with the click.
TEST_F(InputOpsTest, TheClickWatcherSeesEachPressBeforeTheWindowGetsIt) {
    InputRecorder* recorder = m_input.Recorder();
    ASSERT_NE(recorder, nullptr);
    std::vector<std::size_t> receivedBefore;  // the window's button messages at each call
    recorder->WatchClicks([&](const RecordedInput& click) -> std::optional<ClickPicture> {
        // The number of messages the window has so far shows the order: a press the window already
        // had would be counted here.
        receivedBefore.push_back(g_received.size());
        ClickPicture answer;
        answer.area = {click.at.x, click.at.y, 1, 1};
        return answer;
    });
    recorder->StartRecording();
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 40, kTop + 30));
    ASSERT_TRUE(m_input.ClickLeft());
    // The left click is pumped through before the right one is made, so the window has its two
    // messages by the second call. That gives the counts 0 and 2 expected below, and just two
    // entries, as releases do not call the watcher.
    PumpFor(100);
    ASSERT_TRUE(m_input.SetCursorPos(kLeft + 120, kTop + 90));
    ASSERT_TRUE(m_input.ClickRight());
    PumpFor(100);
    const std::vector<RecordedInput> heard = recorder->TakeRecorded();
    recorder->StopRecording();
    // The watcher refers to a local vector, so it is taken off before the test ends.
    recorder->WatchClicks(nullptr);

    ASSERT_EQ(g_received.size(), 4u);
    EXPECT_EQ(receivedBefore, (std::vector<std::size_t>{0, 2}));
    ASSERT_EQ(heard.size(), 2u);
    for (const RecordedInput& click : heard) {
        ASSERT_TRUE(click.picture.has_value());
        // The area was built from the click's own position, so this shows that each picture stayed
        // with its click.
        EXPECT_EQ(click.picture->area, (ScreenRect{click.at.x, click.at.y, 1, 1}));
    }
    EXPECT_EQ(heard[0].at, (ScreenPoint{kLeft + 40, kTop + 30}));
}

}  // namespace
}  // namespace tapwell
