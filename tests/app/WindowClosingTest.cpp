// Closing the main window during a run, from outside, and at the session's
// end, without a toolkit: a window that notes what closing asks of it and,
// like the window systems, answers a close with WindowClosing::RequestClose.
#include "app/WindowClosing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/AppFixture.h"
#include "settings/ProfileFile.h"

namespace tapwell::test {
namespace {

using Calls = std::vector<std::string>;

// Serves as both the application's window and the host that WindowClosing calls, so one log,
// `calls`, holds the order of everything closing asks for.
class ClosingWindow : public RecordingWindow, public CloseHost {
public:
    // `closing` receives *this while the object is still being built: the bases exist, but
    // `closed` does not yet.
    ClosingWindow(Tapwell& app, const EngineState& state) : RecordingWindow(state), closing(app, *this) {}

    void StateChanged(StateChanges changes) override {
        RecordingWindow::StateChanged(changes);
        // The turn is recorded first, then passed on; through this window, closing would otherwise
        // hear of no state change.
        closing.StateChanged(changes);
    }
    void CloseWindow() override {
        calls.emplace_back("close window");
        // The window system's close comes back to ask.
        if (closing.RequestClose()) closed = true;
    }
    void CloseBoxesAndMenus() override { calls.emplace_back("close boxes"); }

    WindowClosing closing;
    // True only once RequestClose has agreed, so a refused close still shows in `calls` but leaves
    // this false.
    bool closed = false;
};

class WindowClosingTest : public AppFixture {
protected:
    WindowClosingTest() {
        // Must be on disk before a test calls StartUp. The tests set X to 77 and above, so reading
        // back "5" proves that nothing was saved.
        folder.Write("Settings.ini", "[StepCount]\r\n#=1\r\n[FORM]\r\nFirstRun=1\r\n[Time]\r\nX=5\r\n");
        app.SetWindowHost(&host);
    }
    // `host` is destroyed before the base fixture's `app`, so the application must let go of it
    // here.
    ~WindowClosingTest() override { app.SetWindowHost(nullptr); }

    WindowClosing& Closing() { return host.closing; }
    // What the last save wrote for the Single-Click X: "5" until one saves.
    std::string SavedX() const { return ProfileFile::FromBytes(folder.Read("Settings.ini")).Read("Time", "X"); }
    // A table whose one step waits two seconds before its click.
    void SlowTable() {
        // The fourth field is the seconds, so a timer at 500ms lands inside the wait, before the
        // click.
        SetSteps({{"10", "20", "0", "2", "1", "0"}});
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
    }

    ClosingWindow host{app, state};
};

TEST_F(WindowClosingTest, AskedToCloseWithoutARunItSavesAndMayClose) {
    Closing().StartUp();
    state.single.Edit().job.x = "77";
    EXPECT_TRUE(Closing().RequestClose());
    EXPECT_EQ(SavedX(), "77");
    EXPECT_EQ(host.calls, Calls{});
}

TEST_F(WindowClosingTest, AskedToCloseDuringARunItStopsTheRunAndClosesOnceItHasUnwound) {
    Closing().StartUp();
    SlowTable();
    // Starts true so that a timer that never fired would fail the test too.
    bool mayClose = true;
    loop.After(500ms, [&] {
        mayClose = Closing().RequestClose();
        // Set after the refusal: finding "78" in the file shows that the save belongs to the
        // second request, made once the run has returned.
        state.single.Edit().job.x = "78";
        EXPECT_EQ(host.calls, Calls{}) << "not while the run is still on the stack";
    });
    // No Pump follows, so the close has to happen before Run itself returns.
    Closing().Run(&Tapwell::Command2_Click);
    EXPECT_FALSE(mayClose);
    EXPECT_EQ(desktop.Log(), Calls{}) << "stopped before its click";
    EXPECT_EQ(host.calls, Calls{"close window"});
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(SavedX(), "78");
}

TEST_F(WindowClosingTest, FromOutsideDuringARunTheBoxesCloseAndTheWindowClosesAfterTheRun) {
    Closing().StartUp();
    SlowTable();
    loop.After(500ms, [&] { Closing().CloseFromOutside(); });
    Closing().Run(&Tapwell::Command2_Click);
    EXPECT_EQ(desktop.Log(), Calls{});
    EXPECT_EQ(host.calls, (Calls{"close boxes", "close window"}));
    EXPECT_TRUE(host.closed);
    // A further turn would bring out a second close left waiting in the loop.
    loop.Pump();
    EXPECT_EQ(host.calls, (Calls{"close boxes", "close window"})) << "closed once";
}

TEST_F(WindowClosingTest, FromOutsideWithNothingRunningTheWindowClosesOnTheNextTurn) {
    Closing().StartUp();
    state.single.Edit().job.x = "79";
    // The boxes close within this call, while the window waits for the loop.
    Closing().CloseFromOutside();
    EXPECT_EQ(host.calls, Calls{"close boxes"});
    loop.Pump();
    EXPECT_EQ(host.calls, (Calls{"close boxes", "close window"}));
    EXPECT_EQ(SavedX(), "79");
}

TEST_F(WindowClosingTest, FromOutsideBeforeStartUpTheProgramEndsWithoutLoadingOrSaving) {
    Closing().CloseFromOutside();
    EXPECT_EQ(host.calls, Calls{}) << "start-up ends it";
    Closing().StartUp();
    EXPECT_EQ(host.calls, Calls{"close window"});
    EXPECT_TRUE(host.closed);
    EXPECT_EQ(state.table->StepCountText(), "0") << "nothing was loaded";
    // The whole text is compared, since a save could rewrite the file and still leave X at 5.
    EXPECT_EQ(folder.Read("Settings.ini"), "[StepCount]\r\n#=1\r\n[FORM]\r\nFirstRun=1\r\n[Time]\r\nX=5\r\n");
}

// A run that starts after the close was asked for (AutoStart's, once a box
// gave way) is stopped as it marks itself running.
TEST_F(WindowClosingTest, ARunThatBeginsAfterTheRequestIsStopped) {
    Closing().StartUp();
    Closing().CloseFromOutside();
    // No real run is started; the flag alone, delivered by the pump, has to trigger the stop.
    state.run.Edit().runActive = true;
    loop.Pump();
    EXPECT_TRUE(state.run->stopRequested);
}

TEST_F(WindowClosingTest, TheSessionsSaveRequestSavesWithoutClosingAndNotBeforeStartUp) {
    state.single.Edit().job.x = "80";
    Closing().SaveForSession();
    EXPECT_EQ(SavedX(), "5") << "nothing loaded yet: nothing to save";
    Closing().StartUp();
    state.single.Edit().job.x = "81";
    Closing().SaveForSession();
    EXPECT_EQ(SavedX(), "81");
    EXPECT_EQ(host.calls, Calls{});
}

TEST_F(WindowClosingTest, TheSessionsEndSavesOnceAndALoadedSetIsNeverSavedOver) {
    Closing().StartUp();
    state.single.Edit().job.x = "82";
    Closing().EndSession();
    EXPECT_EQ(SavedX(), "82");
    // EndSession has already saved 82, so neither the second call nor the granted close may write
    // 83.
    state.single.Edit().job.x = "83";
    Closing().EndSession();
    EXPECT_TRUE(Closing().RequestClose());
    EXPECT_EQ(SavedX(), "82") << "saved once";

    // A second window brings its own WindowClosing, which has not saved yet, so an unchanged 82
    // cannot be put down to the earlier save.
    ClosingWindow other(app, state);
    app.SetWindowHost(&other);
    other.closing.StartUp();
    state.single.Edit().job.x = "84";
    other.closing.EndWithoutShutDown();
    EXPECT_EQ(other.calls, Calls{"close window"});
    EXPECT_TRUE(other.closed);
    EXPECT_EQ(SavedX(), "82");
    // `other` is local and dies at the end of this test, so the application is pointed back at the
    // fixture's window first.
    app.SetWindowHost(&host);
}

}  // namespace
}  // namespace tapwell::test
