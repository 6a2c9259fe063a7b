// Text typed after a click goes to the window clicked: a window manager hands
// the focus over some time after the click, and the runs wait for it (a
// bounded while) before the first key stroke.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "engine/Clicks.h"
#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

struct FocusCase {
    const char* name;
    std::optional<Milliseconds> focusAfter;  // when the window manager hands the focus over; never when empty
    Milliseconds typedAfter;                 // when, after the click, the first key stroke must go
};
std::ostream& operator<<(std::ostream& out, const FocusCase& c) { return out << c.name; }

class FocusAfterClickTest : public AppFixture, public ::testing::WithParamInterface<FocusCase> {
protected:
    FocusAfterClickTest() {
        state.options.Edit().startMin = false;
        desktop.SetFocusComesLate(true);
        // The window manager's turn comes a while after each click.
        if (const auto after = GetParam().focusAfter) {
            desktop.onClick = [this, after] { loop.After(*after, [this] { desktop.HandFocusOver(); }); };
        }
    }

    std::string At(Milliseconds ms) const { return " at " + std::to_string(ms.count()) + " ms"; }
};

TEST_P(FocusAfterClickTest, AStepTypesOnceTheClickedWindowHasTheFocus) {
    SetSteps({{"7", "8", "0", "2", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "hello";
    app.Command2_Click();
    loop.Pump();
    const Milliseconds typed = 2000ms + GetParam().typedAfter;
    EXPECT_EQ(desktop.SentAt(),
              (std::vector<std::string>{"set" + At(2000ms), "left" + At(2000ms), "keys" + At(typed)}));
    std::vector<std::string> log{"set 7,8", "left 7,8", "keys wait: {End}", "keys wait: h e l l o"};
    if (GetParam().focusAfter) log.insert(log.begin() + 2, "focus 7,8");
    EXPECT_EQ(desktop.Log(), log);
}

TEST_P(FocusAfterClickTest, TheSingleClickPanelTypesOnceTheClickedWindowHasTheFocus) {
    state.single.Edit().job = SingleClickJob{"100", "200", "0", "3", "1"};
    state.single.Edit().leftClick = false;
    state.single.Edit().sendText = true;
    state.single.Edit().sendTextValue = "ab";
    app.Command3_Click();
    loop.Pump();
    const Milliseconds typed = 3000ms + GetParam().typedAfter;
    EXPECT_EQ(desktop.SentAt(),
              (std::vector<std::string>{"set" + At(3000ms), "left" + At(3000ms), "keys" + At(typed)}));
    std::vector<std::string> log{"set 100,200", "left 100,200", "keys: a b"};
    if (GetParam().focusAfter) log.insert(log.begin() + 2, "focus 100,200");
    EXPECT_EQ(desktop.Log(), log);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FocusAfterClickTest,
                         ::testing::Values(FocusCase{"HandsItOverAt30ms", 30ms, 30ms},
                                           FocusCase{"HandsItOverAt99ms", 99ms, 99ms},
                                           // A window that never takes the focus (the desktop, a panel)
                                           // costs the bound, and the text goes where the focus is.
                                           FocusCase{"NeverHandsItOver", std::nullopt, kClickFocusWait}),
                         ::testing::PrintToStringParamName());

// Typing that follows no click in the step goes out at once: there is no
// focus on its way anywhere.
TEST_F(AppFixture, TypingWithoutAClickDoesNotWaitForTheFocus) {
    desktop.SetFocusComesLate(true);
    // The second step's count is no number: it clicks nothing and still types.
    SetSteps({{"3", "4", "0", "1", "1", "0"}, {"5", "6", "0", "1", "x", "0"}});
    state.table.Edit().Row(1).typing = true;
    state.table.Edit().Row(1).textToType = "ok";
    desktop.onClick = [this] { loop.After(1500ms, [this] { desktop.HandFocusOver(); }); };
    app.Command2_Click();
    loop.Pump();
    EXPECT_EQ(desktop.SentAt(),
              (std::vector<std::string>{"set at 1000 ms", "left at 1000 ms", "set at 2000 ms", "keys at 2000 ms"}));
}

// Escape while the focus is awaited ends the run there: nothing is typed.
TEST_F(AppFixture, EscapeWhileTheFocusIsAwaitedTypesNothing) {
    desktop.SetFocusComesLate(true);
    SetSteps({{"7", "8", "0", "1", "1", "0"}});
    state.table.Edit().Row(0).typing = true;
    state.table.Edit().Row(0).textToType = "hello";
    desktop.onClick = [this] {
        loop.After(20ms, [this] {
            desktop.TapKey(kVkEscape);
            app.InputArrived();
        });
    };
    app.Command2_Click();
    loop.Pump();
    EXPECT_TRUE(desktop.Sent().empty());
    EXPECT_LT(loop.Elapsed(), 1000ms + kClickFocusWait);
}

// The wait asks the desktop again and again, letting events through between
// the questions, and gives up at the bound.
TEST(AwaitFocusAfterClick, AsksUntilTheFocusComesOrTheBoundPasses) {
    VirtualEventLoop loop;
    FakeDesktop desktop;
    desktop.SetFocusComesLate(true);
    desktop.ClickLeft();
    int ticks = 0;
    auto timer = loop.CreateTimer([&] { ++ticks; });
    timer->SetInterval(10ms);
    timer->SetEnabled(true);
    EXPECT_FALSE(AwaitFocusAfterClick(desktop, loop));
    EXPECT_EQ(loop.Elapsed(), kClickFocusWait);
    EXPECT_EQ(ticks, 10);  // the window stayed live
    EXPECT_GT(desktop.FocusQueries(), 10);

    desktop.ClickLeft();
    loop.After(40ms, [&] { desktop.HandFocusOver(); });
    EXPECT_TRUE(AwaitFocusAfterClick(desktop, loop));
    EXPECT_EQ(loop.Elapsed(), kClickFocusWait + 40ms);
    EXPECT_TRUE(AwaitFocusAfterClick(desktop, loop));  // already there: no wait
    EXPECT_EQ(loop.Elapsed(), kClickFocusWait + 40ms);
}

}  // namespace
}  // namespace tapwell::test
