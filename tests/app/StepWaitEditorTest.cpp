// Making a step wait for the screen from its number's menu, on the fakes in
// virtual time: the colour under the pointer at F12, a picture dragged over
// a still of the screen, the wait's options and taking it away again; each
// change in the table and the settings file, and a run that then waits.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/MenuModel.h"
#include "app/StepWaitEditor.h"
#include "common/Png.h"
#include "helpers/AppFixture.h"
#include "helpers/Pictures.h"
#include "settings/ProfileFile.h"
#include "settings/StepRecords.h"

namespace tapwell::test {
namespace {

const Pixel kGreenPixel = MakePixel(0, 255, 0);
const std::string kGreenWord = std::to_string(kGreen);  // 65280

// Every section a condition may have a key in.
const char* const kWaitSections[] = {"WaitFor",       "WaitX",       "WaitY",       "WaitColour",  "WaitTolerance",
                                     "WaitPicture",   "WaitLeft",    "WaitTop",     "WaitWidth",   "WaitHeight",
                                     "WaitThreshold", "WaitOffsetX", "WaitOffsetY", "WaitClickAt", "WaitTimeout",
                                     "WaitOnTimeout", "WaitRate"};

StepCondition ColourAt(const char* x, const char* y, const std::string& colour) {
    StepCondition c;
    c.kind = "colour";
    c.x = x;
    c.y = y;
    c.colour = colour;
    return c;
}

StepCondition PictureNamed(const std::string& name) {
    StepCondition c;
    c.kind = "picture";
    c.picture = name;
    return c;
}

class StepWaitEditorTest : public AppFixture {
protected:
    StepWaitEditorTest() : AppFixture(kWithScreen) {
        desktop.SetScreenSize(kScreenSize.width, kScreenSize.height);
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
        // Three steps of one click after a second each.
        SetSteps({{"100", "100", "0", "1", "1", "0"},
                  {"110", "110", "0", "1", "1", "0"},
                  {"120", "120", "0", "1", "1", "0"}});
    }

    StepWaitEditor& Editor() { return app.WaitEditor(); }
    // The step number's menu opened on `row`, as a press on its number does.
    void OnRow(int row) { state.editor.noteRow = std::to_string(row); }
    // F12 pressed with the pointer at x, y `at` from now, held `hold` (50 ms:
    // seen by one poll).
    void F12At(Clock::duration at, int x, int y, Clock::duration hold = 50ms) {
        const TimePoint when = loop.Now() + at;
        loop.At(when, [=, this] {
            desktop.MoveUserPointer(x, y);
            desktop.PressKey(kVkF12);
        });
        loop.At(when + hold, [this] { desktop.ReleaseKey(kVkF12); });
    }
    const StepCondition& WaitOf(int row) const { return state.table->Row(row).wait; }
    ProfileFile Stored() const { return ProfileFile::FromBytes(folder.Read("Settings.ini")); }
    // The row's condition as the file now holds it.
    StepCondition StoredWait(int row) const {
        StepTable table;
        table.ResizeRows(row + 1);
        table.SetStepCountText(std::to_string(row + 1));
        LoadStepChoices(Stored(), table);
        return table.Row(row).wait;
    }
    // Which of the condition sections have a key of the row in the file.
    std::vector<std::string> StoredKeys(int row) const {
        const ProfileFile file = Stored();
        std::vector<std::string> found;
        for (const char* section : kWaitSections) {
            if (file.Get(section, std::to_string(row))) found.emplace_back(section);
        }
        return found;
    }
    std::vector<std::string> Positions() const {
        std::vector<std::string> out;
        for (const Step& s : state.table->Rows()) out.push_back(s.x + "," + s.y);
        return out;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const DialogRequest& request : dialogs.Requests()) texts.push_back(request.text);
        return texts;
    }
    std::vector<double> ClickSeconds(TimePoint since) const {
        std::vector<double> seconds;
        for (Clock::duration d : desktop.ClickTimes()) {
            if (VirtualEventLoop::kStart + d >= since) seconds.push_back(Seconds(VirtualEventLoop::kStart + d - since));
        }
        return seconds;
    }
    // Picks `area` and answers the preview with `ok`.
    void PickPicture(int row, std::optional<ScreenRect> area, bool ok = true) {
        picker.regions.push_back(area);
        picker.confirmations.push_back(ok);
        OnRow(row);
        Editor().WaitForPicture_Click();
    }
};

TEST_F(StepWaitEditorTest, F12TakesTheColourUnderThePointerForTheMenusRowAndFillsNoPosition) {
    screen.Fill({300, 200, 1, 1}, kGreenPixel, loop.Now());
    OnRow(1);
    Editor().WaitForColour_Click();
    EXPECT_TRUE(Editor().PickArmed());
    EXPECT_EQ(state.hint->text, "Colour 2: F12 or Esc");
    // Hovering the window on the way leaves the instruction in view.
    app.ShowHint("START");
    EXPECT_EQ(state.hint->text, "Colour 2: F12 or Esc");
    const std::int16_t captureRow = state.capture->captureRow;

    // Held over several polls, it is still one pick and no capture.
    F12At(1s, 300, 200, 450ms);
    loop.RunFor(2s);
    EXPECT_FALSE(Editor().PickArmed());
    EXPECT_EQ(WaitOf(1), ColourAt("300", "200", kGreenWord));
    EXPECT_TRUE(WaitOf(0).Empty());
    EXPECT_TRUE(WaitOf(2).Empty());
    EXPECT_EQ(StoredWait(1), WaitOf(1));
    // Only what was taken is in the file: the rest are defaults.
    EXPECT_EQ(StoredKeys(1), (std::vector<std::string>{"WaitFor", "WaitX", "WaitY", "WaitColour"}));
    EXPECT_TRUE(StoredKeys(0).empty());
    // One pixel read, where the pointer was.
    EXPECT_EQ(screen.Reads(), (std::vector<ScreenRect>{{300, 200, 1, 1}}));
    EXPECT_EQ(state.hint->text, "2: #00FF00 at 300,200");
    // The positions and the capture row are as they were.
    EXPECT_EQ(Positions(), (std::vector<std::string>{"100,100", "110,110", "120,120"}));
    EXPECT_EQ(state.capture->captureRow, captureRow);
    EXPECT_TRUE(dialogs.Requests().empty());

    // The next F12 captures a position again.
    F12At(1s, 40, 50);
    loop.RunFor(2s);
    EXPECT_EQ(Positions()[static_cast<size_t>(captureRow)], "40,50");
    EXPECT_EQ(WaitOf(1), ColourAt("300", "200", kGreenWord));
}

// Where the desktop does not tell where the pointer is (Wayland), the
// place comes from asking it at F12; a capture that finds nothing leaves
// the pick waiting for the next F12.
TEST_F(StepWaitEditorTest, WithoutALivePointerTheColourIsTakenWhereTheDesktopFindsIt) {
    desktop.HidePointer();
    screen.Fill({10, 20, 1, 1}, MakePixel(1, 2, 3), loop.Now());
    OnRow(0);
    Editor().WaitForColour_Click();
    desktop.SetFailing(FakeInputOp::PointerForCapture);
    F12At(500ms, 10, 20);
    loop.RunFor(1s);
    EXPECT_TRUE(Editor().PickArmed());
    EXPECT_TRUE(WaitOf(0).Empty());
    desktop.ClearFailures();
    F12At(500ms, 10, 20);
    loop.RunFor(1s);
    EXPECT_FALSE(Editor().PickArmed());
    EXPECT_EQ(WaitOf(0), ColourAt("10", "20", std::to_string(1 | (2 << 8) | (3 << 16))));
    EXPECT_EQ(Positions()[0], "100,100");
}

// tapwell --capture stands for F12 where the desktop gives no keys.
TEST_F(StepWaitEditorTest, ACaptureFromOutsideTakesTheColourToo) {
    desktop.MoveUserPointer(5, 6);
    OnRow(2);
    Editor().WaitForColour_Click();
    app.CaptureNow();
    EXPECT_EQ(WaitOf(2), ColourAt("5", "6", std::to_string(20 | (20 << 8) | (20 << 16))));
    EXPECT_EQ(Positions(), (std::vector<std::string>{"100,100", "110,110", "120,120"}));
}

TEST_F(StepWaitEditorTest, EscapeOrARunsStartEndsTheColourPickWithoutAChange) {
    struct Case {
        const char* how;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"Escape", [this] { desktop.TapKey(kVkEscape); }},
        {"START", [this] { app.Command2_Click(); }},
        {"single-click START", [this] { app.Command3_Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        state.capture.Edit().captureRow = 0;
        OnRow(1);
        Editor().WaitForColour_Click();
        ASSERT_TRUE(Editor().PickArmed());
        c.end();
        loop.RunFor(200ms);
        EXPECT_FALSE(Editor().PickArmed());
        EXPECT_EQ(state.hint->text.find("F12"), std::string::npos) << state.hint->text;
        // F12 is a position capture again.
        F12At(100ms, 7, 8);
        loop.RunFor(3s);
        EXPECT_TRUE(WaitOf(1).Empty());
        EXPECT_EQ(Positions()[0], "7,8");
        EXPECT_FALSE(folder.Read("Settings.ini").find("Wait") != std::string::npos);
        SetSteps({{"100", "100", "0", "1", "1", "0"},
                  {"110", "110", "0", "1", "1", "0"},
                  {"120", "120", "0", "1", "1", "0"}});
    }
}

// The colour made is the one the run waits for: it goes, and the step
// clicks only once it is back.
TEST_F(StepWaitEditorTest, ARunAfterwardsWaitsForTheColourTaken) {
    screen.Fill({300, 200, 1, 1}, kGreenPixel, loop.Now(), loop.Now() + 1s);
    OnRow(0);
    Editor().WaitForColour_Click();
    F12At(100ms, 300, 200);
    loop.RunFor(500ms);
    ASSERT_EQ(WaitOf(0), ColourAt("300", "200", kGreenWord));
    SetSteps({{"100", "100", "0", "1", "1", "0"}});
    state.table.Edit().Row(0).wait = StoredWait(0);
    const TimePoint began = loop.Now();
    screen.Fill({300, 200, 1, 1}, kGreenPixel, began + 4500ms);
    EXPECT_EQ(app.PlayTable(1), RunEnd::Finished);
    // Polls every 0.1 s from 1 s on; the one at 4.5 s sees it.
    EXPECT_EQ(ClickSeconds(began), (std::vector<double>{4.5}));
    EXPECT_EQ(desktop.LeftClicks(), 1);
}

TEST_F(StepWaitEditorTest, AScreenThatCannotBeReadIsSaidInOneBoxAndNothingChanges) {
    screen.SetUnreadable("the portal refused");
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "picture" : "colour");
        dialogs.ClearLog();
        OnRow(1);
        if (picture) {
            picker.regions.push_back(ScreenRect{0, 0, 10, 10});
            Editor().WaitForPicture_Click();
        } else {
            Editor().WaitForColour_Click();
        }
        EXPECT_EQ(Messages(), std::vector<std::string>{"Tapwell cannot read the screen: the portal refused."});
        EXPECT_FALSE(Editor().PickArmed());
        EXPECT_TRUE(picker.prompts.empty());
        EXPECT_TRUE(WaitOf(1).Empty());
    }
    // It becomes unreadable between the menu and F12.
    screen.SetUnreadable("");
    dialogs.ClearLog();
    Editor().WaitForColour_Click();
    screen.SetUnreadable("the portal refused");
    F12At(100ms, 3, 3);
    loop.RunFor(500ms);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Tapwell cannot read the screen: the portal refused."});
    EXPECT_TRUE(WaitOf(1).Empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
}

// Without a reader at all, or without a picker, one box says so.
TEST_F(StepWaitEditorTest, WithoutAReaderOrAPickerOneBoxSaysSo) {
    struct Case {
        bool reader;
        bool withPicker;
        bool picture;
        const char* message;
    };
    const Case cases[] = {
        {false, true, false, StepWaitEditor::kNoReader},
        {false, true, true, StepWaitEditor::kNoReader},
        {true, false, true, StepWaitEditor::kNoPicker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedDialogs boxes{&loop};
        ScriptedScreenPicker own;
        own.regions.push_back(ScreenRect{0, 0, 10, 10});
        Tapwell other{TapwellServices{desktop,
                                      loop,
                                      boxes,
                                      shell,
                                      system,
                                      autostart,
                                      c.reader ? &screen : nullptr,
                                      {},
                                      c.withPicker ? &own : nullptr},
                      folder.Path()};
        FillSteps(other.EditState(), {{"1", "1", "0", "1", "1", "0"}});
        other.EditState().editor.noteRow = "0";
        if (c.picture) {
            other.WaitEditor().WaitForPicture_Click();
        } else {
            other.WaitEditor().WaitForColour_Click();
        }
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text, c.message);
        EXPECT_TRUE(own.prompts.empty());
        EXPECT_FALSE(other.WaitEditor().PickArmed());
        EXPECT_TRUE(other.State().table->Row(0).wait.Empty());
    }
}

TEST_F(StepWaitEditorTest, APictureDraggedOverTheScreenIsStoredAndWaitedFor) {
    const Image button = ButtonImage(48, 32);
    screen.Show(button, {500, 300}, loop.Now());
    PickPicture(2, ScreenRect{500, 300, 48, 32});
    // The whole screen, still, with the prompt naming the step.
    ASSERT_EQ(picker.shownScreens.size(), 1u);
    EXPECT_EQ(picker.shownScreens[0].width, kScreenSize.width);
    EXPECT_EQ(picker.shownScreens[0].height, kScreenSize.height);
    EXPECT_EQ(picker.shownScreens[0].At(500, 300), button.At(0, 0));
    EXPECT_EQ(picker.shownScreens[0].At(0, 0), MakePixel(20, 20, 20));
    ASSERT_EQ(picker.prompts.size(), 1u);
    EXPECT_EQ(picker.prompts[0].rfind("Step 3: ", 0), 0u) << picker.prompts[0];
    EXPECT_EQ(screen.Reads(), (std::vector<ScreenRect>{{0, 0, 800, 600}}));
    // The preview is the rectangle, and its text names the step and the defaults.
    ASSERT_EQ(picker.confirmedPictures.size(), 1u);
    EXPECT_EQ(picker.confirmedPictures[0], button);
    const std::string& text = picker.confirmTexts[0];
    EXPECT_EQ(text.rfind("Wait for picture\nStep 3 waits", 0), 0u) << text;
    for (const char* part : {"90 %", "30 seconds", "skipped", "centre"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }

    EXPECT_EQ(WaitOf(2), PictureNamed("step3-picture.png"));
    EXPECT_EQ(StoredWait(2), WaitOf(2));
    EXPECT_EQ(StoredKeys(2), (std::vector<std::string>{"WaitFor", "WaitPicture"}));
    const PngRead stored = ReadPngFile(folder / "step3-picture.png");
    ASSERT_TRUE(stored.image) << stored.problem;
    EXPECT_EQ(*stored.image, button);
    EXPECT_EQ(state.hint->text, "3: step3-picture.png");
    EXPECT_TRUE(dialogs.Requests().empty());
}

// The picture goes, and the run clicks its centre once it is back.
TEST_F(StepWaitEditorTest, ARunAfterwardsWaitsForThePictureAndClicksItsCentre) {
    const Image button = ButtonImage(40, 30);
    screen.Show(button, {600, 400}, loop.Now(), loop.Now() + 1s);
    PickPicture(0, ScreenRect{600, 400, 40, 30});
    ASSERT_EQ(WaitOf(0), PictureNamed("step1-picture.png"));
    SetSteps({{"100", "100", "0", "1", "1", "0"}});
    LoadStepChoices(Stored(), state.table.Edit());
    desktop.ClearLog();
    const TimePoint began = loop.Now();
    screen.Show(button, {200, 150}, began + 3s);  // back, elsewhere
    EXPECT_EQ(app.PlayTable(1), RunEnd::Finished);
    EXPECT_EQ(ClickSeconds(began), (std::vector<double>{3.0}));
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 220,165", "left 220,165"}));
}

TEST_F(StepWaitEditorTest, CancellingTheDragOrThePreviewChangesNothing) {
    screen.Show(ButtonImage(20, 20), {10, 10}, loop.Now());
    struct Case {
        const char* what;
        std::optional<ScreenRect> area;
        bool ok;
        std::size_t previews;
    };
    const Case cases[] = {
        {"drag cancelled", std::nullopt, true, 0},
        {"rectangle off the screen", ScreenRect{900, 700, 30, 30}, true, 0},
        {"preview cancelled", ScreenRect{10, 10, 20, 20}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picker = ScriptedScreenPicker{};
        PickPicture(1, c.area, c.ok);
        EXPECT_EQ(picker.prompts.size(), 1u);
        EXPECT_EQ(picker.confirmedPictures.size(), c.previews);
        EXPECT_TRUE(WaitOf(1).Empty());
        EXPECT_FALSE(std::filesystem::exists(folder / "step2-picture.png"));
        EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
        EXPECT_TRUE(dialogs.Requests().empty());
    }
}

// A rectangle partly off the screen keeps the part on it.
TEST_F(StepWaitEditorTest, ARectanglePartlyOffTheScreenIsClampedToIt) {
    PickPicture(0, ScreenRect{780, 590, 50, 40});
    ASSERT_EQ(picker.confirmedPictures.size(), 1u);
    EXPECT_EQ(picker.confirmedPictures[0].width, 20);
    EXPECT_EQ(picker.confirmedPictures[0].height, 10);
    const PngRead stored = ReadPngFile(folder / "step1-picture.png");
    ASSERT_TRUE(stored.image) << stored.problem;
    EXPECT_EQ(stored.image->width, 20);
}

// A new picture never takes the name of a file already there (another set's
// picture) nor one a step names, and that file stays as it was.
TEST_F(StepWaitEditorTest, ANewPictureTakesANameNoFileAndNoStepHas) {
    folder.Write("step1-picture.png", "another set's picture");
    state.table.Edit().Row(2).wait = PictureNamed("STEP1-picture-2.png");  // named, though not on disk
    PickPicture(0, ScreenRect{0, 0, 8, 8});
    EXPECT_EQ(WaitOf(0).picture, "step1-picture-3.png");
    EXPECT_EQ(folder.Read("step1-picture.png"), "another set's picture");
    EXPECT_FALSE(std::filesystem::exists(folder / "step1-picture-2.png"));
    EXPECT_TRUE(ReadPngFile(folder / "step1-picture-3.png").image);
    // Picked again, the row gets yet another file: the old one may be in use elsewhere.
    PickPicture(0, ScreenRect{0, 0, 8, 8});
    EXPECT_EQ(WaitOf(0).picture, "step1-picture-4.png");
    EXPECT_TRUE(ReadPngFile(folder / "step1-picture-3.png").image);
    EXPECT_EQ(StoredWait(0), PictureNamed("step1-picture-4.png"));
}

// The picture goes where the engine looks for pictures, when it is told a folder.
TEST_F(StepWaitEditorTest, ThePictureGoesIntoTheEnginesPictureFolder) {
    std::filesystem::create_directories(folder / "pictures");
    app.Engine().pictureFolder = folder / "pictures";
    PickPicture(0, ScreenRect{0, 0, 8, 8});
    EXPECT_TRUE(ReadPngFile(folder / "pictures" / "step1-picture.png").image);
    EXPECT_FALSE(std::filesystem::exists(folder / "step1-picture.png"));
}

TEST_F(StepWaitEditorTest, APictureThatCannotBeWrittenIsToldAndTheStepIsLeftAlone) {
    app.Engine().pictureFolder = folder / "no such folder";
    PickPicture(1, ScreenRect{0, 0, 8, 8});
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_NE(dialogs.Requests()[0].text.find("no such folder"), std::string::npos) << dialogs.Requests()[0].text;
    EXPECT_TRUE(WaitOf(1).Empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
}

// A settings file that cannot be written is told once; the table has the
// condition all the same, and the next save writes it.
TEST_F(StepWaitEditorTest, AFailedWriteOfTheSettingsIsTold) {
    std::filesystem::create_directories(folder / "Settings.ini");  // a folder where the file would be
    screen.Fill({1, 1, 1, 1}, kGreenPixel, loop.Now());
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"colour",
         [this] {
             OnRow(0);
             Editor().WaitForColour_Click();
             F12At(100ms, 1, 1);
             loop.RunFor(500ms);
         }},
        {"picture",
         [this] {
             PickPicture(1, ScreenRect{0, 0, 8, 8});
         }},
        {"options",
         [this] {
             dialogs.QueueInput("5");
             dialogs.QueueInput("stop");
             OnRow(1);
             Editor().WaitOptions_Click();
         }},
        {"no wait",
         [this] {
             OnRow(0);
             Editor().NoWait_Click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.ClearLog();
        c.make();
        std::vector<std::string> told;
        for (const std::string& text : Messages()) {
            if (text.find("Settings.ini") != std::string::npos) told.push_back(text);
        }
        EXPECT_EQ(told.size(), 1u);
    }
    EXPECT_TRUE(WaitOf(0).Empty());
    EXPECT_EQ(WaitOf(1).picture, "step2-picture.png");
    EXPECT_EQ(WaitOf(1).timeout, "5");
    EXPECT_EQ(WaitOf(1).onTimeout, "stop");
}

TEST_F(StepWaitEditorTest, WaitOptionsSetTheTimeOutAndWhatHappensThen) {
    state.table.Edit().Row(1).wait = ColourAt("1", "2", "255");
    struct Case {
        std::optional<std::string> seconds;
        std::optional<std::string> action;
        const char* timeout;
        const char* onTimeout;
        const char* hint;
    };
    const Case cases[] = {
        {"5", "stop", "5", "stop", "2: 5 s, then stop"},
        {" 2.5 ", " Go On ", "2.5", "go on", "2: 2.5 s, then go on"},
        {"0", "skip", "0", "skip", "2: no time-out"},
        {"1e1", "STOP", "1e1", "stop", "2: 1e1 s, then stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.seconds);
        dialogs.ClearLog();
        const std::string before = WaitOf(1).timeout.empty() ? "30" : WaitOf(1).timeout;
        const std::string beforeAction = WaitOf(1).onTimeout.empty() ? "skip" : WaitOf(1).onTimeout;
        dialogs.QueueInput(c.seconds);
        dialogs.QueueInput(c.action);
        OnRow(1);
        Editor().WaitOptions_Click();
        ASSERT_EQ(dialogs.Requests().size(), 2u);
        EXPECT_EQ(dialogs.Requests()[0].defaultText, before);
        EXPECT_EQ(dialogs.Requests()[1].defaultText, beforeAction);
        EXPECT_EQ(dialogs.Requests()[0].title, "Wait options");
        EXPECT_NE(dialogs.Requests()[0].text.find("Step 2"), std::string::npos);
        EXPECT_EQ(WaitOf(1).timeout, c.timeout);
        EXPECT_EQ(WaitOf(1).onTimeout, c.onTimeout);
        EXPECT_EQ(WaitOf(1).colour, "255");  // the rest stays
        EXPECT_EQ(StoredWait(1), WaitOf(1));
        EXPECT_EQ(state.hint->text, c.hint);
    }
}

// Numbers follow the program's rules; a wrong value or word is said and
// changes nothing, and cancelling either box changes nothing.
TEST_F(StepWaitEditorTest, AWrongOrCancelledWaitOptionChangesNothing) {
    StepCondition stored = ColourAt("1", "2", "255");
    stored.timeout = "7";
    stored.onTimeout = "go on";
    state.table.Edit().Row(0).wait = stored;
    struct Case {
        std::optional<std::string> seconds;
        std::optional<std::string> action;  // asked only when the seconds were right
        int boxes;                          // input boxes shown
        const char* refused;                // the message, or none
    };
    const Case cases[] = {
        {"abc", std::nullopt, 1, StepWaitEditor::kTimeoutRefused},
        {"-1", std::nullopt, 1, StepWaitEditor::kTimeoutRefused},
        {"1,000", std::nullopt, 1, StepWaitEditor::kTimeoutRefused},
        {"0x10", std::nullopt, 1, StepWaitEditor::kTimeoutRefused},
        {"2e9", std::nullopt, 1, StepWaitEditor::kTimeoutRefused},
        {"inf", std::nullopt, 1, StepWaitEditor::kTimeoutRefused},
        {"5", "later", 2, StepWaitEditor::kActionRefused},
        {"5", "goon", 2, StepWaitEditor::kActionRefused},
        {std::nullopt, std::nullopt, 1, nullptr},
        {"", std::nullopt, 1, nullptr},
        {"5", std::nullopt, 2, nullptr},
        {"5", "", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds.value_or("(cancel)") + " / " + c.action.value_or("(cancel)"));
        dialogs.ClearLog();
        dialogs.QueueInput(c.seconds);
        if (c.boxes == 2) dialogs.QueueInput(c.action);
        OnRow(0);
        Editor().WaitOptions_Click();
        int inputs = 0;
        std::vector<std::string> messages;
        for (const DialogRequest& r : dialogs.Requests()) {
            if (r.kind == DialogRequest::Kind::Input) {
                ++inputs;
            } else {
                messages.push_back(r.text);
            }
        }
        EXPECT_EQ(inputs, c.boxes);
        EXPECT_EQ(messages, c.refused ? std::vector<std::string>{c.refused} : std::vector<std::string>{});
        EXPECT_EQ(WaitOf(0), stored);
        EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
        EXPECT_EQ(dialogs.UnscriptedCount(), c.refused ? 1 : 0);  // only the refusal, answered Ok
    }
}

TEST_F(StepWaitEditorTest, WaitOptionsOfARowThatWaitsForNothingSaySoAndAskNothing) {
    OnRow(2);
    Editor().WaitOptions_Click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].kind, DialogRequest::Kind::Message);
    EXPECT_NE(dialogs.Requests()[0].text.find("Step 3 waits for nothing"), std::string::npos);
    EXPECT_TRUE(WaitOf(2).Empty());
}

// The options made are the ones the run keeps: a picture that never comes
// stops the run at the new time-out.
TEST_F(StepWaitEditorTest, ARunAfterwardsKeepsTheTimeOutSet) {
    PickPicture(0, ScreenRect{100, 100, 16, 16});  // the plain backdrop: any grey patch
    screen.Show(NoiseImage(800, 600, 7), {0, 0}, loop.Now());
    dialogs.QueueInput("2");
    dialogs.QueueInput("stop");
    OnRow(0);
    Editor().WaitOptions_Click();
    SetSteps({{"100", "100", "0", "1", "1", "0"}});
    LoadStepChoices(Stored(), state.table.Edit());
    dialogs.ClearLog();
    const TimePoint began = loop.Now();
    EXPECT_EQ(app.PlayTable(1), RunEnd::Stopped);
    EXPECT_GE(loop.Now() - began, 3s);
    EXPECT_EQ(desktop.LeftClicks(), 0);
    ASSERT_FALSE(dialogs.Requests().empty());
    EXPECT_NE(dialogs.Requests()[0].text.find("Step 1: waited 2.0 seconds for step1-picture.png"), std::string::npos)
        << dialogs.Requests()[0].text;
}

TEST_F(StepWaitEditorTest, NoWaitTakesEveryKeyOfTheRowAwayAndLeavesThePicture) {
    PickPicture(1, ScreenRect{0, 0, 8, 8});
    StepCondition other = ColourAt("3", "4", "255");
    other.timeout = "9";
    state.table.Edit().Row(0).wait = other;
    SaveStepCondition(app.Settings(), 0, other);
    dialogs.QueueInput("4");
    dialogs.QueueInput("stop");
    OnRow(1);
    Editor().WaitOptions_Click();
    ASSERT_EQ(StoredKeys(1), (std::vector<std::string>{"WaitFor", "WaitPicture", "WaitTimeout", "WaitOnTimeout"}));

    Editor().NoWait_Click();
    EXPECT_TRUE(WaitOf(1).Empty());
    EXPECT_TRUE(StoredKeys(1).empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "step2-picture.png"));
    EXPECT_EQ(state.hint->text, "2: no wait");
    // Row 0 keeps its own.
    EXPECT_EQ(StoredWait(0), other);
    OnRow(0);
    Editor().NoWait_Click();
    EXPECT_EQ(folder.Read("Settings.ini").find("Wait"), std::string::npos) << folder.Read("Settings.ini");

    // The run acts as if it never waited: no screen read, a click after its second.
    SetSteps({{"100", "100", "0", "1", "1", "0"}, {"110", "110", "0", "1", "1", "0"}});
    LoadStepChoices(Stored(), state.table.Edit());
    screen.ClearReads();
    const TimePoint began = loop.Now();
    EXPECT_EQ(app.PlayTable(1), RunEnd::Finished);
    EXPECT_EQ(ClickSeconds(began), (std::vector<double>{1.0, 2.0}));
    EXPECT_TRUE(screen.Reads().empty());
}

// Another change of a wait, on any row, ends a pick that waits for F12.
TEST_F(StepWaitEditorTest, AnotherChangeOfAWaitEndsThePick) {
    state.table.Edit().Row(2).wait = ColourAt("1", "1", "255");
    struct Case {
        const char* what;
        int row;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"no wait, same row", 1, [this] { Editor().NoWait_Click(); }},
        {"no wait, another row", 0, [this] { Editor().NoWait_Click(); }},
        {"picture", 0,
         [this] {
             picker.regions.push_back(std::nullopt);
             Editor().WaitForPicture_Click();
         }},
        {"options", 2,
         [this] {
             dialogs.QueueInput(std::nullopt);
             Editor().WaitOptions_Click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnRow(1);
        Editor().WaitForColour_Click();
        ASSERT_TRUE(Editor().PickArmed());
        OnRow(c.row);
        c.change();
        EXPECT_FALSE(Editor().PickArmed());
        F12At(100ms, 9, 9);
        loop.RunFor(500ms);
        EXPECT_TRUE(WaitOf(1).Empty());
    }
}

// The items stand in the step number's menu, and each reaches its handler.
TEST_F(StepWaitEditorTest, TheNoteMenuHasTheItemsAndTheyReachTheHandlers) {
    namespace mm = menu_model;
    std::vector<std::string> items;
    for (const mm::Entry& e : mm::Entries()) {
        if (std::string_view(e.menu) == mm::kNoteMenu && e.kind == mm::Kind::Item) items.emplace_back(e.caption);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Add Note", "Wait for colour\u2026", "Wait for picture\u2026",
                                               "Wait options\u2026", "No wait"}));
    auto run = [this](const char* name) {
        for (const mm::Entry& e : mm::Entries()) {
            if (std::string_view(e.name) == name) e.handler(app);
        }
    };
    OnRow(2);
    run("waitcolour");
    EXPECT_TRUE(Editor().PickArmed());
    run("nowait");
    EXPECT_FALSE(Editor().PickArmed());
    picker.regions.push_back(ScreenRect{0, 0, 4, 4});
    picker.confirmations.push_back(true);
    run("waitpicture");
    EXPECT_EQ(WaitOf(2).picture, "step3-picture.png");
    dialogs.QueueInput("3");
    dialogs.QueueInput("go on");
    run("waitoptions");
    EXPECT_EQ(WaitOf(2).timeout, "3");
}

}  // namespace
}  // namespace tapwell::test
