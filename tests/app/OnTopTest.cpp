#include <gtest/gtest.h>

#include "app/Tapwell.h"
#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

// A window system that keeps its own stacking, as a Wayland compositor does.
class UngrantedOnTopWindow : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    bool CanStayOnTop() const override { return false; }
};

// ON TOP where it cannot be granted says so on the hint line rather than
// seeming to work; the switch is kept all the same, for a desktop that grants it.
TEST_F(AppFixture, OnTopSaysSoWhereTheWindowSystemDoesNotGrantIt) {
    app.SetOnTop(true);
    EXPECT_TRUE(state.run->onTop);
    EXPECT_EQ(state.hint->text, "") << "granted: nothing to say";
    app.SetOnTop(false);

    UngrantedOnTopWindow wayland(state);
    app.SetWindowHost(&wayland);
    app.SetOnTop(true);
    EXPECT_TRUE(state.run->onTop);
    EXPECT_EQ(state.hint->text, kOnTopNotGranted);
    app.ShowHint("");
    app.SetOnTop(false);
    EXPECT_FALSE(state.run->onTop);
    EXPECT_EQ(state.hint->text, "") << "turning it off needs no word";
    app.SetWindowHost(&window);
}

}  // namespace
}  // namespace tapwell::test
