/*
 * Runs the fake desktop through the contract its InputOps interface must meet, then pins down what
 * the contract leaves to the fake: key state bits, pixel mapping, the event log and scripted
 * failures. Injected calls and user events act on one desktop object, so each test drives it in
 * sequence and then reads back the pointer, the counters and the records. Queries matter to that
 * order, because asking for a key's state clears its pressed bit and asking for the pointer fixes
 * what a later failing query repeats.
 */
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/InputOpsContract.h"
#include "fake/Printers.h"

namespace tapwell {
namespace {

using contract::InputOpsContract;

// Adapts a desktop to the contract's subject. The position goes out through Pointer() and not
// GetCursorPos(), which can be set to fail and then repeats an old answer. Settle() has nothing to
// do because calls take effect before they return.
class FakeDesktopSubject : public contract::InputOpsSubject {
public:
    InputOps& Input() override { return m_desktop; }
    ScreenPoint PointerSeenByOthers() override { return m_desktop.Pointer(); }
    void Settle() override {}

private:
    FakeDesktop m_desktop;
};

// The factory builds a new subject on each call, so no pointer position or log entry carries over
// from one contract test to the next.
INSTANTIATE_TEST_SUITE_P(Fake, InputOpsContract,
                         ::testing::Values(contract::InputOpsBackend{
                             "Fake", [] { return std::make_unique<FakeDesktopSubject>(); }}),
                         contract::InputOpsBackendName);

TEST(FakeDesktopTest, KeyStateHasTheDownBitAndAPressedBitThatEachQueryOfThatCodeClears) {
    FakeDesktop desk;
    EXPECT_EQ(desk.GetAsyncKeyState(kVkEscape), 0);

    desk.PressKey(kVkEscape);
    // 0x8001 is the down bit 0x8000 plus the pressed bit 0x0001. This query uses up the pressed
    // bit, so the next one gives 0x8000 while the key stays held, and 0 after the release.
    EXPECT_EQ(desk.GetAsyncKeyState(kVkEscape), 0x8001);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkEscape), 0x8000);  // still held
    desk.ReleaseKey(kVkEscape);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkEscape), 0);

    // A tap between two polls is seen once; a query of another code leaves it alone.
    desk.TapKey(kVkF6);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkEscape), 0);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkF6), 0x0001);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkF6), 0);

    // Injected clicks mark their button as pressed, as on a real desktop.
    desk.ClickLeft();
    // Asking for the right button first shows two things: a left click does not mark it, and the
    // query leaves the left button's pressed bit for the next line.
    EXPECT_EQ(desk.GetAsyncKeyState(kVkRButton), 0);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkLButton), 0x0001);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkLButton), 0);
    desk.ClickRight();
    EXPECT_EQ(desk.GetAsyncKeyState(kVkRButton), 0x0001);

    // A failed query reads nothing, so the press is still there for the next one.
    desk.PressButton();
    desk.SetFailing(FakeInputOp::GetAsyncKeyState);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkLButton), 0);
    desk.SetFailing(FakeInputOp::GetAsyncKeyState, false);
    EXPECT_EQ(desk.GetAsyncKeyState(kVkLButton), 0x8001);
    desk.ReleaseButton();
    EXPECT_EQ(desk.GetAsyncKeyState(kVkLButton), 0);
    EXPECT_FALSE(desk.IsDown(kVkLButton));
    // Virtual key codes fit in one byte, so 256 is one past the last; it must answer 0.
    EXPECT_EQ(desk.GetAsyncKeyState(256), 0);
}

struct MappingCase {
    ScreenSize screen;
    ScreenPoint normalised;
    ScreenPoint pixel;
};

// Gives the parameterised cases a suite of their own, since googletest does not let TEST and
// TEST_P share a suite name.
class NormalisedMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(NormalisedMappingTest, MoveAbsoluteLandsOnTheScaledPixelClampedToTheScreen) {
    const MappingCase& c = GetParam();
    FakeDesktop desk;
    desk.SetScreenSize(c.screen.width, c.screen.height);
    ASSERT_TRUE(desk.MoveAbsolute(c.normalised.x, c.normalised.y));
    EXPECT_EQ(desk.GetCursorPos(), c.pixel);
    EXPECT_EQ(desk.Log(),
              std::vector<std::string>{"move " + std::to_string(c.pixel.x) + "," + std::to_string(c.pixel.y)});
    // The raw arguments are recorded before any clamping: for 70000,-5 the log says "move 1023,0"
    // while this list keeps 70000,-5.
    EXPECT_EQ(desk.NormalisedMoves(), std::vector<ScreenPoint>{c.normalised});
}

// Scaling rounds down. 32768 is half the range and gives 512 of 1024 pixels, while 65471 comes to
// just under 1023 and gives 1022. The full 65535 must stay on the last pixel, 1023, not one beyond
// it.
INSTANTIATE_TEST_SUITE_P(Cases, NormalisedMappingTest,
                         ::testing::Values(MappingCase{{1024, 768}, {0, 0}, {0, 0}},
                                           // one glide step of two pixels: 2 x nearest(65535 / 1024) = 128
                                           MappingCase{{1024, 768}, {128, 171}, {2, 2}},
                                           MappingCase{{1024, 768}, {32768, 32768}, {512, 384}},
                                           MappingCase{{1024, 768}, {65535, 65535}, {1023, 767}},
                                           // nearest(1023 x 65535 / 1024) falls a pixel short, which is why the
                                           // run sets the exact position after a glide
                                           MappingCase{{1024, 768}, {65471, 0}, {1022, 0}},
                                           MappingCase{{1366, 768}, {65535, 49152}, {1365, 576}},
                                           MappingCase{{1024, 768}, {70000, -5}, {1023, 0}}),
                         [](const ::testing::TestParamInfo<MappingCase>& info) {
                             const MappingCase& c = info.param;
                             auto number = [](int v) {
                                 // Test names may not contain a minus sign, so -5 becomes "minus5"
                                 // and the last case is named 1024x768_70000_minus5.
                                 return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v);
                             };
                             return std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height) + "_" +
                                    number(c.normalised.x) + "_" + number(c.normalised.y);
                         });

TEST(FakeDesktopTest, TheLogRecordsInjectedAndUserEventsInOrderAndFailuresChangeNothing) {
    FakeDesktop desk;
    desk.SetCursorPos(100, 200);
    desk.ClickLeft();
    desk.SetCursorPos(-5, 5000);  // clamped like the real call
    EXPECT_EQ(desk.GetCursorPos(), (ScreenPoint{0, 767}));
    desk.ClickRight();
    desk.SendKeyStrokes({{NamedKey::End}}, true);
    desk.SendKeyStrokes({{NamedKey::None, U'h'},
                         {NamedKey::None, U' '},
                         {NamedKey::None, U'a', true},
                         {NamedKey::F4, 0, false, true},
                         {NamedKey::None, U'\u00E9', false, true, true},
                         {NamedKey::None, U'+'}},
                        false);
    desk.MoveUserPointer(10, 10);
    desk.TapKey(kVkEscape);

    desk.SetFailing(FakeInputOp::ClickLeft);
    desk.SetFailing(FakeInputOp::SetCursorPos);
    desk.SetFailing(FakeInputOp::GetCursorPos);
    desk.SetFailing(FakeInputOp::GetScreenSize);
    EXPECT_FALSE(desk.ClickLeft());
    EXPECT_FALSE(desk.SetCursorPos(300, 300));
    desk.MoveUserPointer(20, 20);
    // The pointer is really at 20,20 by now. The failing query repeats 0,767 from the query after
    // the clamped move, and not 10,10, because nobody asked for the position while the pointer was
    // there.
    EXPECT_EQ(desk.GetCursorPos(), (ScreenPoint{0, 767}));  // the last position it reported
    EXPECT_EQ(desk.GetScreenSize(), (ScreenSize{0, 0}));
    desk.ClearFailures();
    EXPECT_EQ(desk.GetCursorPos(), (ScreenPoint{20, 20}));

    // A set is logged with the coordinates asked for, a click with the pointer's place. Failed
    // actions are logged too, marked as failed, but failed reads leave no entry. Modifiers print
    // as +, ^ and % in front of the key, and a plain plus character is written as it is, so the
    // text is for reading and not for parsing back.
    EXPECT_EQ(desk.Log(),
              (std::vector<std::string>{"set 100,200", "left 100,200", "set -5,5000", "right 0,767", "keys wait: {End}",
                                        "keys: h {Space} +a ^{F4} ^%\xC3\xA9 +", "user move 10,10", "user down 0x1B",
                                        "user up 0x1B", "left 10,10 failed", "set 300,300 failed", "user move 20,20"}));
    EXPECT_EQ(desk.LeftClicks(), 1);
    EXPECT_EQ(desk.RightClicks(), 1);
    ASSERT_EQ(desk.Sent().size(), 2u);
    EXPECT_TRUE(desk.Sent()[0].wait);
    desk.ClearLog();
    EXPECT_TRUE(desk.Log().empty());
}

}  // namespace
}  // namespace tapwell

namespace tapwell {
namespace {

TEST(FakeDesktopTest, WithoutRecordsItStillActsAndCountsButKeepsNothingThatGrows) {
    FakeDesktop desktop;
    desktop.KeepRecords(false);
    for (int i = 0; i < 1000; ++i) {
        desktop.BeginClickBurst();
        desktop.SetCursorPos(i % 500, 7);
        desktop.ClickLeft();
        desktop.ClickRight();
        desktop.EndClickBurst();
        desktop.MoveAbsolute(32768, 32768);
        desktop.SendKeyStrokes({KeyStroke{}}, false);
        desktop.TapKey(kVkF6);
    }
    EXPECT_EQ(desktop.LeftClicks(), 1000);
    EXPECT_EQ(desktop.RightClicks(), 1000);
    EXPECT_EQ(desktop.Pointer(), (ScreenPoint{512, 384}));
    EXPECT_TRUE(desktop.Log().empty());
    EXPECT_TRUE(desktop.NormalisedMoves().empty());
    EXPECT_TRUE(desktop.Sent().empty());
    // Only the burst under way, whole.
    ASSERT_EQ(desktop.Bursts().size(), 1u);
    // One round makes one left and one right click. A count of 2, not 2000, shows that each
    // BeginClickBurst() replaces the burst before it when records are off.
    EXPECT_EQ(desktop.Bursts().back().clicks, 2);
    EXPECT_TRUE(desktop.Bursts().back().ended);
}

}  // namespace
}  // namespace tapwell
