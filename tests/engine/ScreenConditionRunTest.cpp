// Steps that wait for what the screen shows, in the multi-click run, on the
// scripted screen in virtual time.
#include <gtest/gtest.h>

#include <fstream>

#include "common/Png.h"
#include "engine/ScreenCondition.h"
#include "helpers/AppFixture.h"
#include "helpers/Pictures.h"
#include "platform/fake/FakeScreen.h"

namespace tapwell::test {
namespace {

// The backdrop is no plain black, so its hint text, #141414, can be told from an unset colour in
// the countdown test. Neither green nor red is near it, so a condition on either fails until the
// test paints that colour.
const Pixel kBackdrop = MakePixel(20, 20, 20);
const Pixel kGreenPixel = MakePixel(0, 255, 0);
const Pixel kRedPixel = MakePixel(255, 0, 0);
// A colour word keeps red in its lowest byte and green in the next, so full green is 255 * 256 =
// 65280. The condition's fields are texts, hence the string.
const std::string kGreenWord = std::to_string(kGreen);  // 65280

// Tapwell on the fakes with a scripted screen of 800 x 600.
class ScreenConditionRunTest : public ::testing::Test {
protected:
    // The window host is attached in the body, when every member exists. With startMin and
    // mouseSaver off, only the steps write hints and colours; tests of the mouse saver turn it on
    // again for themselves.
    ScreenConditionRunTest() {
        app.SetWindowHost(&window);
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
        // One step: wait 1 s, then one left click at 100,100.
        FillSteps(state, {{"100", "100", "0", "1", "1", "0"}});
    }

    // Goes through Edit() at each call and hands out row 0's condition by reference, so tests
    // change the table in place. It counts on the single step the constructor fills in.
    StepCondition& Wait() { return state.table.Edit().Row(0).wait; }
    void WaitForColour(const char* kind, const std::string& colour, const char* timeout, const char* onTimeout) {
        // Emptying the condition first matters in tests that loop over cases: a region, offset or
        // tolerance of the case before would otherwise stay in force.
        Wait() = {};
        Wait().kind = kind;
        Wait().x = "300";
        Wait().y = "200";
        Wait().colour = colour;
        Wait().timeout = timeout;
        Wait().onTimeout = onTimeout;
    }
    // The file is given by its bare name, looked for in the data folder. The region is left empty,
    // which means the whole screen, unless the test sets it afterwards.
    void WaitForPicture(const std::string& file, const char* timeout, const char* onTimeout) {
        Wait() = {};
        Wait().kind = "picture";
        Wait().picture = file;
        Wait().timeout = timeout;
        Wait().onTimeout = onTimeout;
    }
    void SavePicture(const std::string& name, const Image& picture) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a run can read it.
        std::ofstream(folder / name, std::ios::binary) << EncodePng(picture);
    }
    // Plays the table once and then lets the loop turn, so that what was left for after the run is
    // done before a test checks the outcome. The end is kept first, as PlayTable gives it.
    RunEnd Run() {
        const RunEnd end = app.PlayTable(1);
        loop.Pump();
        return end;
    }
    // Counts from the start of virtual time, not from the start of a run. A test that runs the
    // table several times has to measure from loop.Now() instead.
    TimePoint At(Clock::duration d) const { return VirtualEventLoop::kStart + d; }
    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    // The texts of the boxes shown, without the error step's advice.
    std::vector<std::string> Messages() const {
        // Each text is cut at its first line break. One without a break is kept whole, since find
        // then gives npos and substr takes everything.
        std::vector<std::string> texts;
        for (const auto& request : dialogs.Requests())
            texts.push_back(request.text.substr(0, request.text.find("\r\n")));
        return texts;
    }
    std::vector<double> ClickSeconds() const {
        std::vector<double> seconds;
        for (Clock::duration d : desktop.ClickTimes()) seconds.push_back(Seconds(d));
        return seconds;
    }

    // The order of these members matters, as they are built from top to bottom: the fakes that
    // tell the time need the loop, the app needs all the services and the folder, state refers
    // into the app, and the window needs state. They go in the reverse order.
    TempFolder folder;
    VirtualEventLoop loop;
    TimedDesktop desktop{loop};
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    FakeScreen screen{loop, {800, 600}, kBackdrop};
    Tapwell app{TapwellServices{desktop, loop, dialogs, shell, system, autostart, &screen}, folder.Path()};
    EngineState& state = app.EditState();
    RecordingWindow window{state};
};

TEST_F(ScreenConditionRunTest, AColourThatAppearsBeforeTheTimeOutIsActedOnAtTheNextPoll) {
    WaitForColour("colour", kGreenWord, "10", "skip");
    // 3.45 s lies between the polls at 3.4 and 3.5 s, so a click at 3.5 s shows that the colour
    // was noticed by a poll and not at the moment it came.
    screen.Fill({300, 200, 1, 1}, kGreenPixel, At(3450ms));
    EXPECT_EQ(Run(), RunEnd::Finished);
    // Polls at 1.0, 1.1, ... s: the one at 3.5 s sees it.
    EXPECT_EQ(ClickSeconds(), (std::vector<double>{3.5}));
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 100,100", "left 100,100"}));
    // One pixel read per poll, and nothing else.
    ASSERT_EQ(screen.Reads().size(), 26u);
    // From 1.0 to 3.5 s there are 25 gaps of 0.1 s, which makes 26 polls. Each must read the one
    // pixel named by the condition and not the whole screen.
    for (const ScreenRect& area : screen.Reads()) EXPECT_EQ(area, (ScreenRect{300, 200, 1, 1}));
    // The times are compared exactly. If each poll were timed from the end of the one before,
    // small delays would add up and a later index would fail.
    for (std::size_t i = 0; i < screen.ReadTimes().size(); ++i) {
        EXPECT_EQ(screen.ReadTimes()[i], At(1s) + i * 100ms) << i;  // on the schedule, no drift
    }
    // Red while it waits, then green; the hint line says what it waits for.
    EXPECT_EQ(window.colours, (std::vector<std::string>{"R", "G", "W"}));
    EXPECT_NE(std::find(window.hints.begin(), window.hints.end(), "wait #00FF00 at 300,200"), window.hints.end());
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(ScreenConditionRunTest, EachTimeOutActionWhenItNeverComes) {
    struct Case {
        const char* action;
        RunEnd end;
        std::vector<double> clicks;
        std::vector<std::string> messages;
    };
    // The click of "go on" is due at 3.0 s: the step's own wait of 1 s, then the whole time-out of
    // 2 s. "skip" ends the run as finished without a word, while "stop" ends it as stopped and
    // says why.
    const std::vector<Case> cases = {
        {"skip", RunEnd::Finished, {}, {}},
        {"go on", RunEnd::Finished, {3.0}, {}},
        {"stop",
         RunEnd::Stopped,
         {},
         {"Error: Step 1: waited 2.0 seconds for #00FF00 at 300,200, which did not come, so the run stopped."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        desktop.ClearLog();
        WaitForColour("colour", kGreenWord, "2", c.action);
        // The virtual clock runs on from case to case, so clicks are measured from this moment and
        // any made before it are left out.
        const TimePoint began = loop.Now();
        EXPECT_EQ(Run(), c.end);
        std::vector<double> clicks;
        for (Clock::duration d : desktop.ClickTimes()) {
            if (VirtualEventLoop::kStart + d >= began) clicks.push_back(Seconds(VirtualEventLoop::kStart + d - began));
        }
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(Messages(), c.messages);
        // Messages() gathers every request in the log, so this case's box has to go before the
        // next case is compared.
        dialogs.ClearLog();
        // Whichever action was taken, "stop" included, the run must not be left marked as active,
        // or the next case would start on top of it.
        EXPECT_FALSE(state.run->runActive);
    }
}

TEST_F(ScreenConditionRunTest, AColourThatAppearsAfterTheTimeOutIsTooLate) {
    // The wait begins at 1 s and the time-out is 2 s, so polls run from 1.0 to 3.0 s. The green
    // comes at 3.1 s, one poll too late.
    WaitForColour("colour", kGreenWord, "2", "skip");
    screen.Fill({300, 200, 1, 1}, kGreenPixel, At(3100ms));
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_EQ(desktop.LeftClicks(), 0);
    EXPECT_EQ(screen.ReadTimes().back(), At(3s));  // the last poll is at the time-out itself
}

TEST_F(ScreenConditionRunTest, AFlickeringColourIsCaughtAtTheFirstPollThatSeesIt) {
    struct Case {
        const char* kind;
        Pixel first, second;
        double clickAt;
    };
    // Green for 250 ms, red for 250 ms, from the start; polls from 1.0 s every 0.1 s.
    const std::vector<Case> cases = {
        {"notcolour", kGreenPixel, kRedPixel, 1.3},  // green at 1.0 to 1.2, red at 1.3
        {"colour", kRedPixel, kGreenPixel, 1.3},
        {"colour", kGreenPixel, kRedPixel, 1.0},
    };
    // One flicker period is 500 ms, so the first poll, 1.0 s in, falls after two whole periods,
    // just as the first colour comes on again. It lasts until 1.25 s, so 1.3 s is the first poll
    // to see the second colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The flicker starts at the present time, which is also when the run starts. That keeps
        // the phase the same in each case, however far the clock has moved on.
        screen.Flicker({300, 200}, c.first, c.second, 250ms, loop.Now());
        WaitForColour(c.kind, kGreenWord, "5", "skip");
        const TimePoint began = loop.Now();
        // Nothing clears the desktop's log here, so the clicks are counted against the number
        // before the run.
        const int before = desktop.LeftClicks();
        ASSERT_EQ(Run(), RunEnd::Finished);
        ASSERT_EQ(desktop.LeftClicks(), before + 1);
        EXPECT_DOUBLE_EQ(Seconds(VirtualEventLoop::kStart + desktop.ClickTimes().back() - began), c.clickAt);
        // The next case's flicker lies over this one's, from its own start.
    }
}

TEST_F(ScreenConditionRunTest, APictureIsClickedAtItsCentrePlusTheOffsetOrAtTheStepsOwnPosition) {
    const Image picture = ButtonImage(40, 30);
    SavePicture("ok.png", picture);
    // No end is given, so the picture is still there for the second run below.
    screen.Show(picture, {500, 400}, At(2200ms));
    WaitForPicture("ok.png", "10", "skip");
    Wait().offsetX = "3";
    Wait().offsetY = "-2";
    EXPECT_EQ(Run(), RunEnd::Finished);
    // The centre of a 40 x 30 picture at 500,400 is 520,415. The offsets of 3 and -2 move the
    // click to 523,413.
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 523,413", "left 523,413"}));
    EXPECT_EQ(ClickSeconds(), (std::vector<double>{2.2}));  // a poll falls on 2.2 s
    for (const ScreenRect& area : screen.Reads()) ASSERT_EQ(area, (ScreenRect{0, 0, 800, 600}));
    EXPECT_NE(std::find(window.hints.begin(), window.hints.end(), "wait ok.png"), window.hints.end());

    desktop.ClearLog();
    // The condition still has its offsets from the first run. With "own" they play no part:
    // finding the picture only lets the step act, at its own 100,100.
    Wait().clickAt = "own";
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 100,100", "left 100,100"}));
    EXPECT_TRUE(dialogs.Requests().empty());
}

TEST_F(ScreenConditionRunTest, OnlyTheRegionOnTheScreenIsRead) {
    const Image picture = ButtonImage(20, 20);
    SavePicture("b.png", picture);
    screen.Show(picture, {720, 540}, At(0ms));
    // The same picture lies twice on the screen, so a search that ignored the region could settle
    // on this copy and click at 20,20.
    screen.Show(picture, {10, 10}, At(0ms));  // outside the region: not this one
    WaitForPicture("b.png", "5", "skip");
    // The region reaches from 700,500 to 1000,800, past the 800 x 600 screen. Only the part on the
    // screen is read: 100 x 100 at 700,500. One read is enough, as the picture is there at the
    // first poll.
    Wait().left = "700";
    Wait().top = "500";
    Wait().width = "300";
    Wait().height = "300";
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 730,550", "left 730,550"}));
    EXPECT_EQ(screen.Reads(), (std::vector<ScreenRect>{{700, 500, 100, 100}}));
}

TEST_F(ScreenConditionRunTest, PicturesThatCannotBeSearchedForAreToldAndTheTimeOutActionTaken) {
    SavePicture("big.png", ButtonImage(120, 90));
    SavePicture("ok.png", ButtonImage(20, 20));
    std::ofstream(folder / "text.png") << "not a picture";
    struct Case {
        std::string name;
        std::string file;
        std::vector<std::string> region;  // left, top, width, height
        std::string told;
    };
    // Each case fails for a different reason, and the file is made to fit it: big.png is a good
    // picture of 120 x 90 but its region is 100 x 80, and ok.png exists but its region starts at
    // 900,700, off the screen. The last one is turned down for the form of its name.
    const std::vector<Case> cases = {
        {"missing", "gone.png", {}, "the picture " + (folder / "gone.png").string() + " is missing"},
        {"no PNG", "text.png", {}, "the picture " + (folder / "text.png").string() + " is not a PNG picture"},
        {"larger than the region",
         "big.png",
         {"0", "0", "100", "80"},
         "the picture big.png (120 x 90) is larger than the part of the region on the screen (100 x 80)"},
        {"region off the screen",
         "ok.png",
         {"900", "700", "50", "50"},
         "the region searched (50 x 50 at 900,700) is not on the screen (800 x 600)"},
        {"a path, not a name", "../ok.png", {}, "is not the name of a file in the data folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.ClearLog();
        desktop.ClearLog();
        WaitForPicture(c.file, "5", "go on");
        // An empty list leaves the region's texts empty, so those cases would search the whole
        // screen.
        if (!c.region.empty()) {
            Wait().left = c.region[0];
            Wait().top = c.region[1];
            Wait().width = c.region[2];
            Wait().height = c.region[3];
        }
        // The click has to come 1.0 s after this, the step's own wait alone. If the time-out of 5
        // s were waited out as well, it would come at 6.0 s.
        const TimePoint began = loop.Now();
        EXPECT_EQ(Run(), RunEnd::Finished);
        // "go on": it acts at once at its own position, after the message.
        EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 100,100", "left 100,100"}));
        EXPECT_DOUBLE_EQ(Seconds(VirtualEventLoop::kStart + desktop.ClickTimes().back() - began), 1.0);
        ASSERT_EQ(Messages().size(), 1u);
        // The message is checked in three parts: which step and that its wait cannot be made, the
        // reason, and what the step does instead.
        EXPECT_NE(Messages()[0].find("Step 1: the wait for the screen cannot be made: "), std::string::npos)
            << Messages()[0];
        EXPECT_NE(Messages()[0].find(c.told), std::string::npos) << Messages()[0];
        EXPECT_NE(Messages()[0].find("so the step acts all the same."), std::string::npos) << Messages()[0];
    }
}

TEST_F(ScreenConditionRunTest, AnUnreadableScreenIsToldOnceARunAndTheStepSkipped) {
    screen.SetUnreadable("the portal refused");
    // The time-out action is left empty, and the message expected below shows that this counts as
    // "skip".
    WaitForColour("colour", kGreenWord, "5", "");
    state.table.Edit().Row(0).loops = "2";  // three performances, one message
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_EQ(desktop.LeftClicks(), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error: Step 1: the wait for the screen cannot be made: the screen "
                                                    "cannot be read: the portal refused; so the step's action is "
                                                    "skipped."}));
}

TEST_F(ScreenConditionRunTest, EscapeDuringTheWaitEndsTheRunAtOnce) {
    WaitForColour("colour", kGreenWord, "0", "go on");  // 0: no time-out
    // 4.53 s lies between two polls. The run may take until 4.63 s to end, one poll gap later, but
    // no longer. The green never comes and there is no time-out, so Escape alone can end this run.
    loop.At(At(4530ms), [&] { desktop.TapKey(kVkEscape); });
    EXPECT_EQ(Run(), RunEnd::Stopped);
    EXPECT_EQ(desktop.LeftClicks(), 0);
    EXPECT_GE(Seconds(loop.Elapsed()), 4.53);
    EXPECT_LE(Seconds(loop.Elapsed()), 4.63);
    // The last colour is white again: a run ended by Escape leaves no step marked as waiting.
    EXPECT_EQ(window.colours.back(), "W");
}

TEST_F(ScreenConditionRunTest, F6HoldsTheWaitAndThePollsResumeOnTheScheduleWithoutCatchingUp) {
    WaitForColour("colour", kGreenWord, "0", "skip");
    screen.Fill({300, 200, 1, 1}, kGreenPixel, At(4s));  // comes while the box is open
    loop.At(At(2s), [&] { desktop.TapKey(kVkF6); });
    // The box is answered 5 s after it opens, so it stays from 2.0 to 7.0 s.
    dialogs.QueueAnswer(DialogAnswer::Ok, 5000ms);
    EXPECT_EQ(Run(), RunEnd::Finished);
    ASSERT_EQ(ClickSeconds().size(), 1u);
    // F6 is seen at 2.0 s, as the poll due then waits for its moment; the box
    // closes at 7.0 s and that poll is made then, once: the 49 polls due
    // meanwhile are dropped, not made up in a burst.
    EXPECT_NEAR(ClickSeconds()[0], 7.0, 1e-9);
    std::size_t duringPause = 0;
    // Adds up truth values as 0 or 1. The span leaves out 7.0 s itself, where the poll that was
    // held back is made.
    for (TimePoint t : screen.ReadTimes()) duringPause += t >= At(2s) && t < At(7s);
    EXPECT_EQ(duringPause, 0u);
    EXPECT_EQ(screen.ReadTimes().size(), 11u);  // 1.0 .. 1.9 s, then 7.0 s
}

TEST_F(ScreenConditionRunTest, DamagedValuesAreToldTheRestUsedAndNothingLost) {
    // The time-out action is "stop", yet the run must finish: the green is there from the start,
    // so the first poll finds it with the default values put in for the damaged ones.
    WaitForColour("colour", kGreenWord, "ever", "stop");
    Wait().tolerance = "lots";
    Wait().rate = "1000";
    screen.Fill({300, 200, 1, 1}, kGreenPixel, At(0ms));
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_EQ(desktop.LeftClicks(), 1);
    ASSERT_EQ(Messages().size(), 1u);
    const std::string told = Messages()[0];
    // One box tells of all three damaged values, each with the text found and the value used in
    // its place.
    for (const char* part : {"Step 1: ", "the time-out \"ever\" is no number of seconds, so 30 is used",
                             "the poll rate \"1000\" is no number from 0.1 to 100 a second, so 10 is used",
                             "the tolerance \"lots\" is no whole number from 0 to 255, so 0 is used"}) {
        EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
    }
    // The run saved the table as it stands: the damaged texts are kept.
    EXPECT_EQ(state.table->Row(0).wait.tolerance, "lots");
    // Here the second argument is the key, the number of the row, as "WaitFor" is the key under
    // "Time" for the single-click job. It is not a value to fall back on.
    EXPECT_EQ(app.Settings().ReadSetting("WaitTolerance", "0"), "lots");
    EXPECT_EQ(app.Settings().ReadSetting("WaitTimeout", "0"), "ever");

    // A colour that is no colour: the condition cannot be used, and the
    // time-out action (stop) is taken.
    dialogs.ClearLog();
    // A damaged time-out or rate has a default to use, but there is none for the colour to wait
    // for, so the condition as a whole fails.
    Wait().colour = "green";
    EXPECT_EQ(Run(), RunEnd::Stopped);
    // The count goes on from the run before, so 1 means that this run added no click.
    EXPECT_EQ(desktop.LeftClicks(), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("its colour \"green\" is no colour"), std::string::npos) << Messages()[0];
    EXPECT_NE(Messages()[0].find("so the run stops."), std::string::npos) << Messages()[0];
}

TEST_F(ScreenConditionRunTest, TheCountdownShowsTheTimeLeftWhenAsked) {
    state.options.Edit().showCount = true;
    // The condition waits for the backdrop to change, which it never does, so the wait lasts its
    // full 3 s. The time left is added to the hint, from 3.0 down, and 1.5 is seen halfway.
    WaitForColour("notcolour", std::to_string(ColourWordFromPixel(kBackdrop)), "3", "skip");
    EXPECT_EQ(Run(), RunEnd::Finished);
    EXPECT_NE(std::find(window.hints.begin(), window.hints.end(), "wait not #141414 at 300,200 3.0"),
              window.hints.end());
    EXPECT_NE(std::find(window.hints.begin(), window.hints.end(), "wait not #141414 at 300,200 1.5"),
              window.hints.end());
}

TEST_F(ScreenConditionRunTest, TheSingleClickJobWaitsForItsPictureEachRepetition) {
    const Image picture = ButtonImage(30, 20);
    SavePicture("p.png", picture);
    // The picture goes at 2.5 s, just when the second repetition makes its first poll: 1.5 s plus
    // its wait of 1 s. That moment must already count as gone.
    screen.Show(picture, {200, 300}, At(1500ms), At(2500ms));  // there for the first repetition only
    state.single.Edit().job = SingleClickJob{"50", "60", "0", "1", "1"};
    state.single.Edit().job.wait.kind = "picture";
    state.single.Edit().job.wait.picture = "p.png";
    state.single.Edit().job.wait.timeout = "2";
    EXPECT_EQ(app.PlaySingleClickJob(3), RunEnd::Finished);
    // 1: waits 1 s, finds it at 1.5 s; 2: waits 1 s, times out at 4.5 s and
    // skips; 3: waits 1 s, times out at 7.5 s and skips.
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 215,310", "left 215,310"}));
    EXPECT_EQ(ClickSeconds(), (std::vector<double>{1.5}));
    // The last time-out ends the run: 1.5 s, then twice 1 s of waiting and 2 s of polling, makes
    // 7.5 s, with nothing added after it.
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 7.5);
    EXPECT_TRUE(dialogs.Requests().empty());
    // Saved with the job, under section "Time".
    EXPECT_EQ(app.Settings().ReadSetting("Time", "WaitFor"), "picture");
    EXPECT_EQ(app.Settings().ReadSetting("Time", "WaitPicture"), "p.png");
}

TEST_F(ScreenConditionRunTest, TheSingleClickJobsTimeOutCanStopTheRun) {
    state.single.Edit().job = SingleClickJob{"50", "60", "0", "1", "1"};
    state.single.Edit().loop = true;
    // The fields are filled by position, so a field added to the condition before the time-out
    // would shift the texts after it. The place is left empty, and the message below shows that
    // the job's own 50,60 is used.
    state.single.Edit().job.wait = {"colour", "", "", kGreenWord, "", "",    "",     "", "",
                                    "",       "", "", "",         "", "1.5", "stop", ""};
    EXPECT_EQ(app.PlaySingleClickJob(std::nullopt), RunEnd::Stopped);
    EXPECT_EQ(desktop.LeftClicks(), 0);
    // The job's wait of 1 s and the time-out of 1.5 s. The first time-out ends the run, though
    // looping is on.
    EXPECT_DOUBLE_EQ(Seconds(loop.Elapsed()), 2.5);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error: Single-Click: waited 1.5 seconds for #00FF00 at 50,60, "
                                                    "which did not come, so the run stopped."}));
    EXPECT_FALSE(state.single->loop);  // stopped as STOP stops
}

TEST_F(ScreenConditionRunTest, TheMouseSaversCountdownKeepsTheHintLine) {
    state.options.Edit().mouseSaver = true;
    state.saver.Edit().delay = 5;
    desktop.MoveUserPointer(100, 100);
    WaitForColour("colour", kGreenWord, "4", "skip");
    // The wait polls from 1.0 to 5.0 s. The pointer moves at 2 s, and the hint is looked at twice
    // after that while the polls go on, so a poll that wrote its own text over the countdown would
    // show.
    loop.At(At(2s), [&] { desktop.MoveUserPointer(500, 400); });
    std::vector<std::string> hintsWhileCounting;
    loop.At(At(3s), [&] { hintsWhileCounting.push_back(state.hint->text); });
    loop.At(At(4500ms), [&] { hintsWhileCounting.push_back(state.hint->text); });
    EXPECT_EQ(Run(), RunEnd::Finished);
    ASSERT_EQ(hintsWhileCounting.size(), 2u);
    for (const std::string& hint : hintsWhileCounting) EXPECT_EQ(hint.rfind("Delay: ", 0), 0u) << hint;
    // Outside the countdown the wait still has to show its own text.
    EXPECT_NE(std::find(window.hints.begin(), window.hints.end(), "wait #00FF00 at 300,200"), window.hints.end());
}

// Without a screen reader a condition is told and its time-out action taken.
class NoScreenTest : public AppFixture {};

TEST_F(NoScreenTest, AConditionWithoutAScreenReaderTakesItsTimeOutAction) {
    state.options.Edit().startMin = false;
    state.options.Edit().mouseSaver = false;
    FillSteps(state, {{"100", "100", "0", "1", "1", "0"}});
    state.table.Edit().Row(0).wait.kind = "colour";
    state.table.Edit().Row(0).wait.colour = "255";
    // "go on" leaves a click to be counted; with "skip" a step that was never reached would look
    // the same.
    state.table.Edit().Row(0).wait.onTimeout = "go on";
    EXPECT_EQ(app.PlayTable(1), RunEnd::Finished);
    EXPECT_EQ(desktop.LeftClicks(), 1);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find("Step 1: the wait for the screen cannot be made: this desktop gives "
                                              "Tapwell no way to read the screen; so the step acts all the same."),
              std::string::npos)
        << dialogs.Requests()[0].text;
}

}  // namespace
}  // namespace tapwell::test
