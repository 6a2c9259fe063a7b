// WlrootsInputOps on a headless sway of each test's own: the input contract,
// and typing checked by what a native Wayland window received.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "SwaySession.h"
#include "helpers/ChildProcess.h"
#include "helpers/TargetWindow.h"
#include "contracts/InputOpsContract.h"
#include "engine/KeyDescription.h"
#include "platform/wayland/WlrootsInputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::InputOpsContract;
using test::SwaySession;
using test::WaylandTarget;

// A window covering the output, so its surface-local places are the layout's.
const std::string kFullScreenRule = "for_window [app_id=\"tapwell_full\"] fullscreen enable";

// The strokes a text types, as the engine expands it.
std::vector<KeyStroke> Strokes(const std::string& description) { return ParseKeyDescription(description); }

// Wayland tells no client where the pointer is: the other program that sees
// it is the full-screen target, from the moves it receives.
class WlrootsInputOpsSubject : public contract::InputOpsSubject {
public:
    WlrootsInputOpsSubject() : m_session(kFullScreenRule) {
        if (!m_session.Ready()) return;
        m_target = std::make_unique<WaylandTarget>(m_session,
                                                   std::vector<std::string>{"--app-id", "tapwell_full", "--motion"});
        if (!m_target->Ready()) return;
        std::string problem;
        m_input = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
    }
    bool Ready() const { return m_input != nullptr; }

    InputOps& Input() override { return *m_input; }
    // The target's last move, once it is where the backend says it put the
    // pointer or a second has passed (the move may still be on its way).
    ScreenPoint PointerSeenByOthers() override {
        const ScreenPoint expected = m_input->GetCursorPos();
        return m_target->WaitForLastMotion(expected, 1s);
    }
    void Settle() override { std::this_thread::sleep_for(5ms); }

private:
    SwaySession m_session;
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<WlrootsInputOps> m_input;
};

INSTANTIATE_TEST_SUITE_P(Wlroots, InputOpsContract,
                         ::testing::Values(contract::InputOpsBackend{
                             "Wlroots",
                             []() -> std::unique_ptr<contract::InputOpsSubject> {
                                 auto subject = std::make_unique<WlrootsInputOpsSubject>();
                                 if (!subject->Ready()) return nullptr;
                                 return subject;
                             }}),
                         contract::InputOpsBackendName);

class WlrootsInputOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Ready()) << "sway did not start";
        m_target = std::make_unique<WaylandTarget>(m_session, std::vector<std::string>{"--app-id", "tapwell_full"});
        ASSERT_TRUE(m_target->Ready()) << "the Wayland target did not start";
        std::string problem;
        m_input = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
        ASSERT_NE(m_input, nullptr) << problem;
    }

    // The key lines the target logged for `count` strokes, modifiers left out.
    std::vector<test::LoggedKey> TypedKeys(std::size_t count) {
        std::vector<test::LoggedKey> keys;
        auto isTypedKey = [](const std::string& line) {
            test::LoggedKey key;
            return test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym);
        };
        for (const std::string& line : m_target->WaitForLines(count, isTypedKey, 10s)) {
            test::LoggedKey key;
            test::ParseKeyPress(line, key);
            keys.push_back(key);
        }
        return keys;
    }

    SwaySession m_session{kFullScreenRule};
    std::unique_ptr<WaylandTarget> m_target;
    std::unique_ptr<WlrootsInputOps> m_input;
};

TEST_F(WlrootsInputOpsTest, TheScreenIsTheOutputLayout) {
    EXPECT_EQ(m_input->GetScreenSize(), (ScreenSize{SwaySession::kWidth, SwaySession::kHeight}));
}

// Each description as the engine expands it, and what the window got:
// keysym, modifier state and text of every key that is no modifier.
TEST_F(WlrootsInputOpsTest, EveryStrokeArrivesWithItsKeysymModifiersAndText) {
    struct Case {
        std::string description;
        std::vector<std::string> keysyms;
        std::vector<unsigned int> states;
        std::string text;
    };
    const Case cases[] = {
        {"é€中😀", {"eacute", "U20AC", "U4E2D", "U0001F600"}, {0, 0, 0, 0}, "é€中😀"},
        {"Hi 5!", {"H", "i", "space", "5", "exclam"}, {1, 0, 0, 0, 0}, "Hi 5!"},
        {"+a^b%c",
         {"A", "b", "c"},
         {1, 4, 8},
         "A\x02"
         "c"},
        {"{ENTER}{TAB}{BACKSPACE}", {"Return", "Tab", "BackSpace"}, {0, 0, 0}, "\r\t\b"},
        {"{LEFT}{F5}{HOME}", {"Left", "F5", "Home"}, {0, 0, 0}, ""},
    };
    std::size_t typed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ASSERT_TRUE(m_input->SendKeyStrokes(Strokes(c.description), true));
        typed += c.keysyms.size();
        const std::vector<test::LoggedKey> keys = TypedKeys(typed);
        ASSERT_EQ(keys.size(), typed);
        std::vector<std::string> keysyms;
        std::vector<unsigned int> states;
        std::string text;
        for (std::size_t i = typed - c.keysyms.size(); i < typed; ++i) {
            keysyms.push_back(keys[i].keysym);
            states.push_back(keys[i].state);
            text += keys[i].text;
        }
        EXPECT_EQ(keysyms, c.keysyms);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(text, c.text);
    }
}

// More distinct characters than one keymap has keys for: the map is made
// anew on the way, and every character still arrives, in order.
TEST_F(WlrootsInputOpsTest, ATextWithMoreCharactersThanAKeymapHoldsArrivesWhole) {
    std::string text;
    std::size_t count = 0;
    for (char32_t c = U'\u4E00'; c < U'\u4E00' + 2 * VirtualKeymap::kSymbolKeys + 17; ++c, ++count) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    text += "a4E00";  // back to keys of the first map
    count += 5;
    ASSERT_TRUE(m_input->SendKeyStrokes(Strokes(text), true));
    std::string received;
    for (const test::LoggedKey& key : TypedKeys(count)) received += key.text;
    EXPECT_EQ(received, text);
}

// While sway binds the digits for it, a digit pressed on another keyboard
// reads as a press of its key, once, and the window does not get it; the
// digits Tapwell types itself reach the window, count as no press, and
// leave the digits bound. Given back, the digit is the window's again.
TEST_F(WlrootsInputOpsTest, ItsOwnDigitsReachTheWindowWhileItHoldsTheDigitsAndTheUsersDoNot) {
    m_input->SetStopKeys(SwayStopKeys::Connect(m_session.IpcSocket()));
    ASSERT_NE(m_input->StopKeys(), nullptr);
    ASSERT_EQ(m_input->TakeDigitKeys(true), DigitKeys::Taken);
    std::string problem;
    std::unique_ptr<WlrootsInputOps> user = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(user, nullptr) << problem;
    // Asks for the key until it reads as pressed, at most 2 s; what it read last.
    auto pressOf = [this](int key) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        std::uint16_t state = m_input->GetAsyncKeyState(key);
        while (state == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
            state = m_input->GetAsyncKeyState(key);
        }
        return state;
    };

    ASSERT_TRUE(m_input->SendKeyStrokes(Strokes("a3b0"), true));
    ASSERT_TRUE(user->SendKeyStrokes(Strokes("7"), true));
    EXPECT_EQ(pressOf(kVk0 + 7), kKeyDownNow | kKeyPressedSinceLastQuery);
    EXPECT_EQ(m_input->GetAsyncKeyState(kVk0 + 7), 0) << "one press read twice";
    for (const int digit : {0, 3}) EXPECT_EQ(m_input->GetAsyncKeyState(kVk0 + digit), 0) << digit;
    ASSERT_TRUE(m_input->SendKeyStrokes(Strokes("c"), true));
    std::string typed;
    for (const test::LoggedKey& key : TypedKeys(5)) typed += key.text;
    EXPECT_EQ(typed, "a3b0c");

    EXPECT_EQ(m_input->TakeDigitKeys(false), DigitKeys::Taken);
    ASSERT_TRUE(user->SendKeyStrokes(Strokes("7"), true));
    typed.clear();
    for (const test::LoggedKey& key : TypedKeys(6)) typed += key.text;
    EXPECT_EQ(typed, "a3b0c7");
    EXPECT_EQ(m_input->GetAsyncKeyState(kVk0 + 7), 0);
}

// A Tapwell that crashed with the digits taken leaves sway's bindings
// behind, each naming its process. The next one removes such a binding as
// its digit is pressed, so the digit is the window's again from the next
// press on; a binding of a Tapwell that still runs (here process 1) stays.
TEST_F(WlrootsInputOpsTest, ADigitsBindingThatACrashedTapwellLeftGoesAtItsNextPress) {
    test::ChildProcess ended({"true"});
    const pid_t gone = ended.Pid();
    ASSERT_EQ(ended.Wait(), 0);
    ASSERT_TRUE(m_session.Command("bindsym --no-repeat 3 nop tapwell-digit-3 " + std::to_string(gone)));
    ASSERT_TRUE(m_session.Command("bindsym --no-repeat 4 nop tapwell-digit-4 1"));
    m_input->SetStopKeys(SwayStopKeys::Connect(m_session.IpcSocket()));
    ASSERT_NE(m_input->StopKeys(), nullptr);
    std::string problem;
    std::unique_ptr<WlrootsInputOps> user = WlrootsInputOps::Open(m_session.Display().c_str(), problem);
    ASSERT_NE(user, nullptr) << problem;
    // What sway says is read as the keys are asked for.
    auto press = [&](const char* digit) {
        ASSERT_TRUE(user->SendKeyStrokes(Strokes(digit), true));
        for (int i = 0; i < 30; ++i) {
            for (int key = kVk0; key <= kVk0 + 9; ++key) EXPECT_EQ(m_input->GetAsyncKeyState(key), 0) << key;
            std::this_thread::sleep_for(10ms);
        }
    };
    press("3");
    press("4");
    press("3");
    ASSERT_TRUE(m_input->SendKeyStrokes(Strokes("c"), true));
    std::string typed;
    for (const test::LoggedKey& key : TypedKeys(2)) typed += key.text;
    EXPECT_EQ(typed, "3c");
}

// Two outputs side by side, the second at scale 2: the screen is the
// layout's logical bounding box, and a click on the second output lands at
// its window's logical surface-local place.
TEST(WlrootsInputOpsLayoutTest, ClicksSpanEveryOutputInLogicalLayoutCoordinates) {
    SwaySession session(
        "output HEADLESS-2 mode 1280x720 position 1280 0 scale 2\n"
        "for_window [app_id=\"tapwell_second\"] floating enable, move absolute position 1400 100, focus",
        2);
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    WaylandTarget target(session, {"--app-id", "tapwell_second", "--size", "400x200"});
    ASSERT_TRUE(target.Ready()) << "the Wayland target did not start";
    std::string problem;
    std::unique_ptr<WlrootsInputOps> input = WlrootsInputOps::Open(session.Display().c_str(), problem);
    ASSERT_NE(input, nullptr) << problem;

    // 1280 + 1280 / 2 wide; the first output's 720 high.
    EXPECT_EQ(input->GetScreenSize(), (ScreenSize{1920, 720}));
    ASSERT_TRUE(input->SetCursorPos(1500, 200));
    ASSERT_TRUE(input->ClickLeft());
    ASSERT_TRUE(input->SetCursorPosForClick(1799, 299));
    ASSERT_TRUE(input->ClickRight());
    EXPECT_EQ(target.WaitForLines(4, test::IsButtonLine, 5s), (std::vector<std::string>{
                                                                  "ButtonPress button=1 x=100 y=100",
                                                                  "ButtonRelease button=1 x=100 y=100",
                                                                  "ButtonPress button=3 x=399 y=199",
                                                                  "ButtonRelease button=3 x=399 y=199",
                                                              }));
}

TEST(WlrootsInputOpsOpenTest, NoCompositorIsReportedByName) {
    test::TempFolder folder;
    const std::string display = (folder / "wayland-none").string();
    std::string problem;
    EXPECT_FALSE(WlrootsInputOps::CompositorOffersIt(display.c_str()));
    EXPECT_EQ(WlrootsInputOps::Open(display.c_str(), problem), nullptr);
    EXPECT_NE(problem.find("cannot connect to the Wayland compositor \"" + display + "\""), std::string::npos)
        << problem;
}

}  // namespace
}  // namespace tapwell
