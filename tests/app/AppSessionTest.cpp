// The program's start-up sequence, once for both front-ends, on the fakes:
// the data folder, the shipped settings, the window, the hint, the commands.
#include "app/AppSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/WindowClosing.h"
#include "helpers/AppFixture.h"

namespace tapwell::test {
namespace {

class NoClosing : public CloseHost {
public:
    void CloseWindow() override { ++closes; }
    void CloseBoxesAndMenus() override {}
    int closes = 0;
};

class AppSessionTest : public ::testing::Test {
protected:
    AppSessionTest() {
        program.Write("DefaultSettings.ini", "[StepCount]\r\n#=3\r\n[FORM]\r\nFirstRun=1\r\n");
        start.folder.programFolder = program.Path();
        start.folder.tapwellHome = (program / "data").string();
        start.backendHint = "No Esc: tapwell --stop";
    }

    // Commands from outside, heard by the test: `heard` is what the session listens with.
    void ListenHere() {
        start.listenForCommands = [this](std::function<bool(std::string_view)> listener) {
            ++listenCalls;
            heard = std::move(listener);
            return std::string();
        };
        start.watchInput = [this](std::function<void()> arrived) { watching = static_cast<bool>(arrived); };
    }

    TempFolder program;
    VirtualEventLoop loop;
    TimedDesktop desktop{loop};
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    SessionStart start{
        TapwellServices{desktop, loop, dialogs, shell, system, autostart}, {}, false, "", "", "", {}, {}};
    std::function<bool(std::string_view)> heard;
    int listenCalls = 0;
    bool watching = false;
    NoClosing closeHost;
};

TEST_F(AppSessionTest, ANewDataFolderIsMadeAndStartUpSeedsItOnTheLoopsNextTurn) {
    AppSession session(start);
    const std::filesystem::path data = program / "data";
    EXPECT_EQ(session.DataFolder(), data);
    EXPECT_TRUE(std::filesystem::is_directory(data));
    Tapwell& app = session.App();
    RecordingWindow window(app.State());
    WindowClosing closing(app, closeHost);
    session.Open(window, closing);
    EXPECT_FALSE(std::filesystem::exists(data / "Settings.ini")) << "start-up waits for the loop";
    loop.Pump();
    EXPECT_TRUE(std::filesystem::exists(data / "Settings.ini")) << "seeded from the shipped settings";
    EXPECT_EQ(app.State().table->RowCount(), 3);
    EXPECT_GT(window.turns, 0) << "the window is the application's";
    session.Close();
    EXPECT_EQ(closeHost.closes, 0);
}

TEST_F(AppSessionTest, TheBackendsHintShowsUntilTheFirstOtherHint) {
    AppSession session(start);
    RecordingWindow window(session.App().State());
    WindowClosing closing(session.App(), closeHost);
    session.Open(window, closing);
    EXPECT_EQ(session.App().State().hint->text, "No Esc: tapwell --stop");
}

TEST_F(AppSessionTest, CommandsAndInputAreHeardFromOpenUntilClose) {
    ListenHere();
    AppSession session(start);
    Tapwell& app = session.App();
    // The keys from outside stand between the application and the desktop.
    EXPECT_NE(&app.Services().input, static_cast<InputOps*>(&desktop));
    RecordingWindow window(app.State());
    WindowClosing closing(app, closeHost);
    EXPECT_EQ(listenCalls, 0);
    session.Open(window, closing);
    ASSERT_TRUE(heard);
    EXPECT_TRUE(watching);
    loop.Pump();  // start-up: the capture's tick runs from here on
    desktop.MoveUserPointer(12, 34);
    EXPECT_TRUE(heard("capture"));
    EXPECT_FALSE(heard("bogus"));
    loop.RunFor(300ms);
    EXPECT_EQ(app.State().table->Row(0).x, "12") << "tapwell --capture taps F12 on the keys the application reads";
    EXPECT_EQ(app.State().table->Row(0).y, "34");
    session.Close();
    EXPECT_EQ(listenCalls, 2);
    EXPECT_FALSE(heard) << "given nothing: nothing is heard";
    EXPECT_FALSE(watching);
    const int turns = window.turns;
    app.ShowHint("after");
    loop.Pump();
    EXPECT_EQ(window.turns, turns) << "the window is no longer told";
}

TEST_F(AppSessionTest, WithoutCommandsTheApplicationWorksOnTheDesktopItself) {
    AppSession session(start);
    EXPECT_EQ(&session.App().Services().input, static_cast<InputOps*>(&desktop));
}

}  // namespace
}  // namespace tapwell::test
