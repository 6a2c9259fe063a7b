#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "contracts/InputOpsContract.h"
#include "helpers/ChildProcess.h"
#include "helpers/TargetWindow.h"
#include "helpers/XProbe.h"
#include "helpers/XvfbServer.h"
#include "engine/KeyDescription.h"
#include "platform/x11/X11InputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using test::RunProgram;
using test::XvfbServer;

// Core modifier bits of a key event's state.
constexpr unsigned int kShiftState = 1 << 0;
constexpr unsigned int kControlState = 1 << 2;
constexpr unsigned int kAltState = 1 << 3;

using contract::InputOpsContract;

// A fresh Xvfb per test, looked at through a connection of the test's own.
class X11InputOpsSubject : public contract::InputOpsSubject {
public:
    X11InputOpsSubject() {
        if (m_server.Name().empty()) return;
        m_probe = std::make_unique<test::XProbe>(m_server.Name());
        std::string problem;
        m_input = X11InputOps::Open(m_server.Name().c_str(), problem);
    }
    bool Ready() const { return m_input && m_probe && m_probe->Connected(); }

    InputOps& Input() override { return *m_input; }
    ScreenPoint PointerSeenByOthers() override { return m_probe->Pointer(); }
    void Settle() override { std::this_thread::sleep_for(5ms); }

private:
    XvfbServer m_server;
    std::unique_ptr<test::XProbe> m_probe;
    std::unique_ptr<X11InputOps> m_input;
};

INSTANTIATE_TEST_SUITE_P(X11, InputOpsContract,
                         ::testing::Values(contract::InputOpsBackend{
                             "X11",
                             []() -> std::unique_ptr<contract::InputOpsSubject> {
                                 auto subject = std::make_unique<X11InputOpsSubject>();
                                 if (!subject->Ready()) return nullptr;
                                 return subject;
                             }}),
                         contract::InputOpsBackendName);

// Each test gets a fresh Xvfb, the test's own connection to it (which also
// keeps the server from resetting) and the input operations under test.
class X11InputOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", m_server.Name().c_str(), 1);
        m_probe = std::make_unique<test::XProbe>(m_server.Name());
        ASSERT_TRUE(m_probe->Connected());
        std::string problem;
        m_input = X11InputOps::Open(m_server.Name().c_str(), problem);
        ASSERT_NE(m_input, nullptr) << problem;
    }

    void StartTarget() {
        m_target = std::make_unique<test::TargetWindow>();
        ASSERT_TRUE(m_target->Ready());
    }

    // Polls until the state is not 0 (the events may still be on their way).
    std::uint16_t PollUntilNonZero(int vk) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            const std::uint16_t state = m_input->GetAsyncKeyState(vk);
            if (state != 0 || std::chrono::steady_clock::now() >= deadline) return state;
            std::this_thread::sleep_for(5ms);
        }
    }

    // Polls until the key is seen up; returns the state read then.
    std::uint16_t PollUntilUp(int vk) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            const std::uint16_t state = m_input->GetAsyncKeyState(vk);
            if (!(state & kKeyDownNow) || std::chrono::steady_clock::now() >= deadline) return state;
            std::this_thread::sleep_for(5ms);
        }
    }

    XvfbServer m_server;
    std::unique_ptr<test::XProbe> m_probe;
    std::unique_ptr<X11InputOps> m_input;
    std::unique_ptr<test::TargetWindow> m_target;
};

TEST(X11InputOpsOpenTest, NoServerOnTheDisplayIsReportedByName) {
    int number = 4242;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    const std::string name = ":" + std::to_string(number);
    std::string problem;
    EXPECT_EQ(X11InputOps::Open(name.c_str(), problem), nullptr);
    EXPECT_NE(problem.find("cannot open the X display \"" + name + "\""), std::string::npos) << problem;
}

// A server that answers but lacks an extension is told apart from one that
// cannot be reached.
TEST(X11InputOpsOpenTest, AServerWithoutXTestIsReportedAsLackingIt) {
    XvfbServer server({"-extension", "XTEST"});
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    std::string problem;
    EXPECT_EQ(X11InputOps::Open(server.Name().c_str(), problem), nullptr);
    EXPECT_NE(problem.find("lacks the XTEST extension"), std::string::npos) << problem;
}

TEST_F(X11InputOpsTest, ScreenSizeIsThePrimaryScreen) {
    EXPECT_EQ(m_input->GetScreenSize(), (ScreenSize{XvfbServer::kWidth, XvfbServer::kHeight}));
}

TEST_F(X11InputOpsTest, SetCursorPosIsSeenByEveryClient) {
    const ScreenPoint points[] = {{0, 0}, {1023, 767}, {512, 300}, {1, 766}, {77, 5}};
    for (const ScreenPoint& point : points) {
        SCOPED_TRACE(::testing::Message() << point.x << "," << point.y);
        ASSERT_TRUE(m_input->SetCursorPos(point.x, point.y));
        EXPECT_EQ(m_input->GetCursorPos(), point);
        EXPECT_EQ(m_probe->Pointer(), point);
    }
}

// The protocol's positions are 16-bit: far positions must land on the edge,
// never wrap round to the other side of the screen.
TEST_F(X11InputOpsTest, PositionsPastTheScreenStopAtItsEdge) {
    const int right = XvfbServer::kWidth - 1, bottom = XvfbServer::kHeight - 1;
    const std::pair<ScreenPoint, ScreenPoint> cases[] = {
        {{66135, 10}, {right, 10}},  {{32768, 20}, {right, 20}},        {{65536, 65536}, {right, bottom}},
        {{-32769, 5}, {0, 5}},       {{2000, 100000}, {right, bottom}}, {{-70000, -70000}, {0, 0}},
        {{1500, 300}, {right, 300}},
    };
    for (const auto& [asked, landed] : cases) {
        SCOPED_TRACE(::testing::Message() << asked.x << "," << asked.y);
        ASSERT_TRUE(m_input->SetCursorPos(asked.x, asked.y));
        EXPECT_EQ(m_probe->Pointer(), landed);
    }
}

// Click detection stores where the button went down, not where the pointer
// went after.
TEST_F(X11InputOpsTest, TheLeftPressPositionOutlivesTheMovesAfterIt) {
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "250", "450", "mousedown", "1"}), 0);
    EXPECT_EQ(PollUntilNonZero(kVkLButton) & kKeyDownNow, kKeyDownNow);
    EXPECT_EQ(m_input->GetLeftPressPos(), (ScreenPoint{250, 450}));
    ASSERT_EQ(RunProgram({"xdotool", "mouseup", "1", "mousemove", "10", "20"}), 0);
    EXPECT_EQ(PollUntilUp(kVkLButton) & kKeyDownNow, 0);
    EXPECT_EQ(m_input->GetCursorPos(), (ScreenPoint{10, 20}));
    EXPECT_EQ(m_input->GetLeftPressPos(), (ScreenPoint{250, 450}));
}

TEST_F(X11InputOpsTest, GetCursorPosFollowsAPointerMovedByAnotherProgram) {
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "321", "123"}), 0);
    EXPECT_EQ(m_input->GetCursorPos(), (ScreenPoint{321, 123}));
}

TEST_F(X11InputOpsTest, MoveAbsoluteLandsOnThePixelTheEngineAimsAt) {
    const ScreenSize size = m_input->GetScreenSize();
    // The engine aims at pixel p with nearest(p * 65535 / extent).
    auto normalise = [](int pixel, int extent) {
        return static_cast<std::int32_t>(std::nearbyint(pixel * 65535.0 / extent));
    };
    const ScreenPoint pixels[] = {{0, 0},     {1, 1},      {100, 40},   {511, 383},
                                  {512, 384}, {1022, 766}, {1023, 767}, {333, 700}};
    for (const ScreenPoint& pixel : pixels) {
        SCOPED_TRACE(::testing::Message() << pixel.x << "," << pixel.y);
        ASSERT_TRUE(m_input->MoveAbsolute(normalise(pixel.x, size.width), normalise(pixel.y, size.height)));
        EXPECT_EQ(m_probe->Pointer(), pixel);
    }
    // The far ends of the normalised range are the screen's edges, and
    // values beyond it stay on the screen.
    ASSERT_TRUE(m_input->MoveAbsolute(65535, 65535));
    EXPECT_EQ(m_probe->Pointer(), (ScreenPoint{size.width - 1, size.height - 1}));
    ASSERT_TRUE(m_input->MoveAbsolute(-500, 70000));
    EXPECT_EQ(m_probe->Pointer(), (ScreenPoint{0, size.height - 1}));
}

TEST_F(X11InputOpsTest, ClicksReachTheWindowUnderThePointer) {
    StartTarget();
    ASSERT_TRUE(m_input->SetCursorPos(100, 200));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_input->ClickLeft());
    ASSERT_TRUE(m_input->SetCursorPos(640, 480));
    ASSERT_TRUE(m_input->ClickRight());
    const auto isButton = [](const std::string& line) { return line.rfind("Button", 0) == 0; };
    m_target->WaitForLines(8, isButton, 5s);
    std::this_thread::sleep_for(100ms);  // anything extra would arrive now
    const std::vector<std::string> expected = {
        "ButtonPress button=1 x=100 y=200", "ButtonRelease button=1 x=100 y=200",
        "ButtonPress button=1 x=100 y=200", "ButtonRelease button=1 x=100 y=200",
        "ButtonPress button=1 x=100 y=200", "ButtonRelease button=1 x=100 y=200",
        "ButtonPress button=3 x=640 y=480", "ButtonRelease button=3 x=640 y=480",
    };
    EXPECT_EQ(m_target->WaitForLines(0, isButton, 0s), expected);
}

// A tap by another program, over before the poll, still shows as pressed since
// the previous query, once; the key is not down.
TEST_F(X11InputOpsTest, TapBetweenPollsShowsAsPressedSinceThePreviousQuery) {
    StartTarget();
    struct Tap {
        const char* xdotoolKey;
        int vk;
    };
    const Tap taps[] = {{"Escape", kVkEscape}, {"F6", kVkF6},   {"F12", kVkF12}, {"0", kVk0},
                        {"1", kVk0 + 1},       {"9", kVk0 + 9}, {"a", 0x41},     {"z", 0x5A},
                        {"Return", 0x0D},      {"Tab", 0x09},   {"space", 0x20}, {"F1", 0x70}};
    for (const Tap& tap : taps) {
        SCOPED_TRACE(tap.xdotoolKey);
        EXPECT_EQ(m_input->GetAsyncKeyState(tap.vk), 0);
        ASSERT_EQ(RunProgram({"xdotool", "key", tap.xdotoolKey}), 0);
        EXPECT_EQ(PollUntilNonZero(tap.vk), kKeyPressedSinceLastQuery);
        EXPECT_EQ(m_input->GetAsyncKeyState(tap.vk), 0);
    }
}

// The round trips that keep the server awake before a click read what came
// meanwhile; the program is told of it once, not once a round trip, and the
// key still shows as pressed.
TEST_F(X11InputOpsTest, KeepingTheServerAwakeTellsOfArrivedInputOnce) {
    StartTarget();
    int told = 0;
    m_input->SetEventsQueuedListener([&] { ++told; });
    ASSERT_EQ(RunProgram({"xdotool", "key", "F6"}), 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (told == 0 && std::chrono::steady_clock::now() < deadline) m_input->KeepServerAwake();
    ASSERT_EQ(told, 1);
    for (int i = 0; i < 50; ++i) m_input->KeepServerAwake();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(m_input->GetAsyncKeyState(kVkF6), kKeyPressedSinceLastQuery);
}

TEST_F(X11InputOpsTest, ModifierTapsShowUnderTheirSharedAndSidedCodes) {
    StartTarget();
    struct Tap {
        const char* xdotoolKey;
        int sharedVk;
        int sidedVk;
    };
    const Tap taps[] = {
        {"Shift_L", 0x10, 0xA0}, {"Shift_R", 0x10, 0xA1}, {"Control_L", 0x11, 0xA2}, {"Alt_L", 0x12, 0xA4}};
    for (const Tap& tap : taps) {
        SCOPED_TRACE(tap.xdotoolKey);
        ASSERT_EQ(RunProgram({"xdotool", "key", tap.xdotoolKey}), 0);
        EXPECT_EQ(PollUntilNonZero(tap.sharedVk), kKeyPressedSinceLastQuery);
        EXPECT_EQ(m_input->GetAsyncKeyState(tap.sidedVk), kKeyPressedSinceLastQuery);
    }
}

TEST_F(X11InputOpsTest, HeldKeyShowsAsDownUntilReleased) {
    StartTarget();
    for (const auto& [name, vk] :
         {std::pair{"F12", kVkF12}, std::pair{"Escape", kVkEscape}, std::pair{"5", kVk0 + 5}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(RunProgram({"xdotool", "keydown", name}), 0);
        EXPECT_EQ(PollUntilNonZero(vk), kKeyDownNow | kKeyPressedSinceLastQuery);
        EXPECT_EQ(m_input->GetAsyncKeyState(vk), kKeyDownNow);
        EXPECT_EQ(m_input->GetAsyncKeyState(vk), kKeyDownNow);
        ASSERT_EQ(RunProgram({"xdotool", "keyup", name}), 0);
        EXPECT_EQ(PollUntilUp(vk), 0);
    }
}

TEST_F(X11InputOpsTest, MouseButtonsOfAnyProgramAreSeen) {
    StartTarget();
    ASSERT_EQ(RunProgram({"xdotool", "mousedown", "1"}), 0);
    EXPECT_EQ(PollUntilNonZero(kVkLButton), kKeyDownNow | kKeyPressedSinceLastQuery);
    EXPECT_EQ(m_input->GetAsyncKeyState(kVkLButton), kKeyDownNow);
    ASSERT_EQ(RunProgram({"xdotool", "mouseup", "1"}), 0);
    EXPECT_EQ(PollUntilUp(kVkLButton), 0);

    const std::pair<const char*, int> taps[] = {{"3", 0x02}, {"2", 0x04}, {"1", kVkLButton}};
    for (const auto& [button, vk] : taps) {
        SCOPED_TRACE(button);
        ASSERT_EQ(RunProgram({"xdotool", "click", button}), 0);
        EXPECT_EQ(PollUntilNonZero(vk), kKeyPressedSinceLastQuery);
    }
    // The program's own clicks count too, as on Windows. Its release may still
    // be on the way at the first poll, so the button may show down once.
    ASSERT_TRUE(m_input->ClickLeft());
    EXPECT_TRUE(PollUntilNonZero(kVkLButton) & kKeyPressedSinceLastQuery);
    EXPECT_EQ(PollUntilUp(kVkLButton), 0);
}

// A burst's clicks may wait in the connection's buffer, but all of them
// arrive, in order, once the burst ends.
TEST_F(X11InputOpsTest, EveryClickOfABurstArrivesByItsEnd) {
    StartTarget();
    ASSERT_TRUE(m_input->SetCursorPos(300, 200));
    m_input->BeginClickBurst();
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(m_input->ClickLeft());
    m_input->EndClickBurst();
    const auto isButton = [](const std::string& line) { return line.rfind("Button", 0) == 0; };
    const std::vector<std::string> lines = m_target->WaitForLines(1000, isButton, 10s);
    ASSERT_EQ(lines.size(), 1000u);
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], (i % 2 == 0 ? "ButtonPress" : "ButtonRelease") + std::string(" button=1 x=300 y=200")) << i;
    }
}

// While a burst runs, the program does not listen to buttons (its own clicks
// would come back two events a click); keys are still heard at once, and a
// button another program pressed meanwhile is found at the burst's end.
TEST_F(X11InputOpsTest, ABurstStillHearsKeysAndFindsButtonsPressedMeanwhile) {
    StartTarget();
    ASSERT_TRUE(m_input->SetCursorPos(300, 200));
    EXPECT_EQ(m_input->GetAsyncKeyState(kVkLButton), 0);
    m_input->BeginClickBurst();
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(m_input->ClickLeft());
    ASSERT_EQ(RunProgram({"xdotool", "key", "Escape"}), 0);
    EXPECT_EQ(PollUntilNonZero(kVkEscape), kKeyPressedSinceLastQuery);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "410", "320", "mousedown", "1"}), 0);
    m_input->EndClickBurst();
    EXPECT_EQ(m_input->GetAsyncKeyState(kVkLButton), kKeyDownNow | kKeyPressedSinceLastQuery);
    EXPECT_EQ(m_input->GetLeftPressPos(), (ScreenPoint{410, 320}));
    ASSERT_EQ(RunProgram({"xdotool", "mouseup", "1"}), 0);
    EXPECT_EQ(PollUntilUp(kVkLButton), 0);
    // And buttons are heard again after it.
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "20", "30", "click", "1"}), 0);
    EXPECT_EQ(PollUntilNonZero(kVkLButton), kKeyPressedSinceLastQuery);
    EXPECT_EQ(m_input->GetLeftPressPos(), (ScreenPoint{20, 30}));
}

TEST_F(X11InputOpsTest, CodesWithoutAKeyReportNothing) {
    StartTarget();
    ASSERT_EQ(RunProgram({"xdotool", "keydown", "F12", "a", "Escape", "Super_L", "KP_1"}), 0);
    ASSERT_EQ(PollUntilNonZero(kVkF12), kKeyDownNow | kKeyPressedSinceLastQuery);
    for (int vk : {-1, 0, 0x07, 0x0A, 0x3A, 0x5B, 0x7F, 0xE0, 0xFF, 256, 100000}) {
        SCOPED_TRACE(vk);
        EXPECT_EQ(m_input->GetAsyncKeyState(vk), 0);
    }
    // Only the main keyboard's digits are digits: keypad 1 is not "1".
    EXPECT_EQ(m_input->GetAsyncKeyState(kVk0 + 1), 0);
    ASSERT_EQ(RunProgram({"xdotool", "keyup", "F12", "a", "Escape", "Super_L", "KP_1"}), 0);
}

struct TypingCase {
    const char* name;
    std::vector<KeyStroke> strokes;
    std::string text;                  // the UTF-8 text the target receives, all keys together
    std::vector<std::string> keysyms;  // the keys it receives, modifiers aside; empty: not checked
    unsigned int state = 0;            // modifiers every non-modifier key is typed with
};

void PrintTo(const TypingCase& typing, std::ostream* out) { *out << typing.name; }

KeyStroke Char(char32_t c, bool shift = false, bool control = false, bool alt = false) {
    return KeyStroke{NamedKey::None, c, shift, control, alt};
}
KeyStroke Named(NamedKey key) { return KeyStroke{key, 0, false, false, false}; }

std::vector<KeyStroke> Chars(std::u32string_view text) {
    std::vector<KeyStroke> strokes;
    for (char32_t c : text) strokes.push_back(Char(c));
    return strokes;
}

class X11TypingTest : public X11InputOpsTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(X11TypingTest, TheFocusedWindowReceivesExactlyTheStrokes) {
    const TypingCase& typing = GetParam();
    StartTarget();
    ASSERT_TRUE(m_input->SendKeyStrokes(typing.strokes, true));
    auto isKey = [](const std::string& line) {
        test::LoggedKey key;
        return test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym);
    };
    const std::size_t expectedKeys = typing.strokes.size();
    m_target->WaitForLines(expectedKeys, isKey, 5s);
    std::this_thread::sleep_for(100ms);  // anything extra would arrive now
    std::string text;
    std::vector<std::string> keysyms;
    for (const std::string& line : m_target->WaitForLines(0, isKey, 0s)) {
        test::LoggedKey key;
        test::ParseKeyPress(line, key);
        text += key.text;
        keysyms.push_back(key.keysym);
        // Ctrl and Alt exactly as asked; Shift when asked (a capital brings its own).
        EXPECT_EQ(key.state & (kControlState | kAltState), typing.state & (kControlState | kAltState)) << line;
        if (typing.state & kShiftState) {
            EXPECT_TRUE(key.state & kShiftState) << line;
        }
    }
    EXPECT_EQ(keysyms.size(), expectedKeys);
    EXPECT_EQ(text, typing.text);
    if (!typing.keysyms.empty()) {
        EXPECT_EQ(keysyms, typing.keysyms);
    }
}

INSTANTIATE_TEST_SUITE_P(
    X11, X11TypingTest,
    ::testing::Values(TypingCase{"Hello", Chars(U"Hello"), "Hello", {"H", "e", "l", "l", "o"}, 0},
                      TypingCase{"ShiftA", {Char(U'a', true)}, "A", {"A"}, kShiftState},
                      TypingCase{"ControlA", {Char(U'a', false, true)}, "\x01", {"a"}, kControlState},
                      TypingCase{"AltA", {Char(U'a', false, false, true)}, "a", {"a"}, kAltState},
                      TypingCase{"ShiftControlEnd",
                                 {KeyStroke{NamedKey::End, 0, true, true, false}},
                                 "",
                                 {"End"},
                                 kShiftState | kControlState},
                      TypingCase{"NamedKeys",
                                 {Named(NamedKey::End), Named(NamedKey::Home), Named(NamedKey::F5),
                                  Named(NamedKey::Left), Named(NamedKey::Delete), Named(NamedKey::Enter)},
                                 "\x7f\r",
                                 {"End", "Home", "F5", "Left", "Delete", "Return"},
                                 0},
                      TypingCase{"Braces", Chars(U"{}"), "{}", {"braceleft", "braceright"}, 0},
                      TypingCase{"NotationCharacters", Chars(U"+^%~()[]"), "+^%~()[]", {}, 0},
                      TypingCase{"CharactersMissingFromTheKeyboard", Chars(U"é€ж"), "é€ж", {}, 0},
                      TypingCase{"MixedAndRepeated", Chars(U"aé b€é→"), "aé b€é→", {}, 0},
                      TypingCase{"ManyMissingCharacters",
                                 Chars(U"абвгдеёжзийклмнопрстуфхцчшщъыьэюяαβγδεζηθικλμνξοπρστυφχψω"),
                                 "абвгдеёжзийклмнопрстуфхцчшщъыьэюяαβγδεζηθικλμνξοπρστυφχψω",
                                 {},
                                 0}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// Key state and typing share one keyboard map, fetched again when the server
// says it changed: a key another program remaps reads as its new key...
TEST_F(X11InputOpsTest, AKeyRemappedByAnotherProgramReadsAsItsNewKey) {
    const int code = m_probe->KeycodeOf(0xFFBE);  // F1
    ASSERT_GT(code, 0);
    EXPECT_EQ(m_input->GetAsyncKeyState(kVkF6), 0);  // the map as it was is in use
    m_probe->MapKeycode(code, 0xFFC3);               // F6
    m_probe->TapKeycode(code);
    EXPECT_EQ(PollUntilNonZero(kVkF6), kKeyPressedSinceLastQuery);
    EXPECT_EQ(m_input->GetAsyncKeyState(0x70), 0);  // F1 was not pressed
}

// ...and types its new symbol, with no spare key code bound for it.
TEST_F(X11InputOpsTest, TypingUsesAKeyRemappedByAnotherProgram) {
    StartTarget();
    const int code = m_probe->KeycodeOf(0xFFBE);  // F1
    ASSERT_GT(code, 0);
    ASSERT_FALSE(m_probe->KeymapHas(0xE9)) << "é is on the map already";
    ASSERT_TRUE(m_input->SendKeyStrokes(Chars(U"q"), true));  // the map as it was is in use
    m_probe->MapKeycode(code, 0xE9);                          // é
    std::this_thread::sleep_for(100ms);                       // the change's notice reaches every client
    const std::vector<unsigned long> remapped = m_probe->KeyboardMap();
    ASSERT_TRUE(m_input->SendKeyStrokes(Chars(U"é"), true));
    EXPECT_EQ(m_probe->KeyboardMap(), remapped);
    auto isKey = [](const std::string& line) {
        test::LoggedKey key;
        return test::ParseKeyPress(line, key) && !test::IsModifierKeysym(key.keysym);
    };
    std::string text;
    for (const std::string& line : m_target->WaitForLines(2, isKey, 5s)) {
        test::LoggedKey key;
        test::ParseKeyPress(line, key);
        text += key.text;
    }
    EXPECT_EQ(text, "qé");
}

// The spare key codes that typed the missing characters are given back: a
// moment after the typing, and at once when the operations are closed.
TEST_F(X11InputOpsTest, KeyboardMapIsRestoredAfterTypingMissingCharacters) {
    StartTarget();
    const std::vector<unsigned long> before = m_probe->KeyboardMap();
    ASSERT_FALSE(m_probe->KeymapHas(0x10020AC)) << "the euro sign is on the map already";

    ASSERT_TRUE(m_input->SendKeyStrokes(Chars(U"é€ж"), true));
    EXPECT_NE(m_probe->KeyboardMap(), before) << "the characters were bound for the typing";
    std::this_thread::sleep_for(X11InputOps::kSpareKeyHold + 200ms);
    m_input->GetCursorPos();  // any call after the hold gives the codes back
    EXPECT_EQ(m_probe->KeyboardMap(), before);

    ASSERT_TRUE(m_input->SendKeyStrokes(Chars(U"ж€"), true));
    m_input.reset();
    EXPECT_EQ(m_probe->KeyboardMap(), before);
}

// A recording hears the user's left and right presses where they happened and
// the keys as the key notation types them; nothing from before its start or
// after its stop, no modifier or lock key alone, no middle button.
TEST_F(X11InputOpsTest, ARecordingHearsPressesAtTheirPlacesAndKeysAsTyped) {
    StartTarget();
    InputRecorder* recorder = m_input->Recorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "50", "60", "click", "1", "key", "q"}), 0);
    recorder->StartRecording();
    ASSERT_EQ(RunProgram({"xdotool", "key", "Shift_L", "Control_L", "Alt_L"}), 0);
    ASSERT_EQ(RunProgram({"xdotool", "type", "A{"}), 0);
    ASSERT_EQ(RunProgram({"xdotool", "key", "shift+Tab", "ctrl+Return", "alt+F4"}), 0);

    const auto describe = [](const RecordedInput& input) {
        if (input.kind == RecordedInput::Kind::Key) return "key " + WriteKeyStroke(input.stroke);
        return std::string(input.button == ClickButton::Left ? "left " : "right ") + std::to_string(input.at.x) + "," +
               std::to_string(input.at.y);
    };
    std::vector<std::string> heard;
    std::vector<Milliseconds> times;
    const auto hear = [&](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (heard.size() < count && std::chrono::steady_clock::now() < deadline) {
            for (const RecordedInput& input : recorder->TakeRecorded()) {
                heard.push_back(describe(input));
                times.push_back(input.sinceStart);
            }
            std::this_thread::sleep_for(5ms);
        }
    };
    // A press is placed where the pointer is when it is read, and the program
    // reads as soon as input arrives: so here each press is read before the
    // pointer moves on, as a person's clicks are.
    hear(5);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "300", "200", "click", "3"}), 0);
    hear(6);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "10", "20", "click", "2", "click", "1"}), 0);
    hear(7);
    ASSERT_EQ(RunProgram({"xdotool", "key", "Caps_Lock", "x", "Caps_Lock", "y"}), 0);

    const std::vector<std::string> expected = {"key A",         "key {{}",    "key +{TAB}", "key ^{ENTER}", "key %{F4}",
                                               "right 300,200", "left 10,20", "key X",      "key y"};
    hear(expected.size());
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    ASSERT_FALSE(times.empty());
    EXPECT_LT(times.back(), Milliseconds(5000));

    recorder->StopRecording();
    ASSERT_EQ(RunProgram({"xdotool", "click", "1", "key", "z"}), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(recorder->TakeRecorded().empty());
}

// The click watcher is shown each left and right press as it is read, with
// its place, and what it answers goes with the press; keys and the middle
// button are not shown to it.
TEST_F(X11InputOpsTest, TheClickWatcherSeesEachPressAsItIsReadAndItsAnswerGoesWithIt) {
    StartTarget();
    InputRecorder* recorder = m_input->Recorder();
    ASSERT_NE(recorder, nullptr);
    std::vector<std::string> watched;
    recorder->WatchClicks([&](const RecordedInput& click) -> std::optional<ClickPicture> {
        watched.push_back(std::to_string(click.at.x) + "," + std::to_string(click.at.y));
        ClickPicture answer;
        answer.area = {click.at.x, click.at.y, 1, 1};
        return answer;
    });
    recorder->StartRecording();
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "70", "80", "click", "1", "key", "a"}), 0);
    std::vector<RecordedInput> clicks;
    const auto hear = [&](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (clicks.size() < count && std::chrono::steady_clock::now() < deadline) {
            for (RecordedInput& input : recorder->TakeRecorded()) {
                if (input.kind == RecordedInput::Kind::Click) clicks.push_back(std::move(input));
            }
            std::this_thread::sleep_for(5ms);
        }
    };
    hear(1);
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "200", "150", "click", "2", "click", "3"}), 0);
    hear(2);
    std::this_thread::sleep_for(100ms);
    for (const RecordedInput& input : recorder->TakeRecorded()) {
        EXPECT_EQ(input.kind, RecordedInput::Kind::Key) << "no more clicks";
    }
    recorder->StopRecording();
    recorder->WatchClicks(nullptr);

    EXPECT_EQ(watched, (std::vector<std::string>{"70,80", "200,150"}));
    ASSERT_EQ(clicks.size(), 2u);
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(clicks[i].picture.has_value());
        EXPECT_EQ(clicks[i].picture->area, (ScreenRect{clicks[i].at.x, clicks[i].at.y, 1, 1}));
    }
    EXPECT_EQ(clicks[1].button, ClickButton::Right);
}

}  // namespace
}  // namespace tapwell
