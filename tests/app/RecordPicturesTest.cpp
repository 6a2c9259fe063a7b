// "Record pictures": Record Steps with each recorded click waiting for the
// square of screen around it, on the fakes in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "app/ClickPictures.h"
#include "app/Lifecycle.h"
#include "app/MenuMarks.h"
#include "app/MenuModel.h"
#include "app/StepRecording.h"
#include "common/Png.h"
#include "helpers/AppFixture.h"
#include "helpers/Pictures.h"
#include "options/OptionsMenu.h"
#include "platform/fake/FakeInputRecorder.h"
#include "platform/fake/FakeScreen.h"
#include "settings/SettingsKeys.h"

namespace tapwell::test {
namespace {

constexpr ScreenSize kScreen{800, 600};

// The scripted screen, whose reads can also fail while it says it can be read.
class FlakyScreen : public FakeScreen {
public:
    using FakeScreen::FakeScreen;
    ScreenRead Read(const ScreenRect& area, Image& into) override {
        if (failReads) {
            FakeScreen::Read(area, into);  // noted as read
            return ScreenRead::Failed("the server refused the read");
        }
        return FakeScreen::Read(area, into);
    }
    bool failReads = false;
};

// The program's window covers 500,400 to 599,499 on the screen.
class ProgramWindow : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    bool ContainsScreenPoint(ScreenPoint p) const override {
        return p.x >= 500 && p.x < 600 && p.y >= 400 && p.y < 500;
    }
};

class RecordPicturesTest : public ::testing::Test {
protected:
    RecordPicturesTest() {
        desktop.SetRecorder(&recorder);
        // A screen of noise: every square of it is found at one place only.
        screen.Show(m_noise, {0, 0}, VirtualEventLoop::kStart);
        MakeApp(&screen, {});
    }
    ~RecordPicturesTest() override { EndApp(); }

    void MakeApp(ScreenReader* reader, const std::filesystem::path& pictureFolder) {
        EndApp();
        app = std::make_unique<Tapwell>(
            TapwellServices{desktop, loop, dialogs, shell, system, autostart, reader, pictureFolder}, folder.Path());
        window = std::make_unique<ProgramWindow>(app->State());
        app->SetWindowHost(window.get());
        EngineState& state = app->EditState();
        state.options.Edit().startMin = false;
        state.options.Edit().mouseSaver = false;
        FillSteps(state, std::vector<std::vector<std::string>>(4, {"5", "5", "0", "1", "1", "0"}));
    }
    void EndApp() {
        if (!app) return;
        if (app->State().options->recordSteps) app->RecordSteps_Click();
        app->SetWindowHost(nullptr);
        app.reset();
        window.reset();
    }
    const EngineState& State() const { return app->State(); }

    void CheckRecordPictures() {
        app->Options().recpics_Click();
        ASSERT_TRUE(State().options->recordPictures);
    }
    void StartRecording() {
        app->RecordSteps_Click();
        ASSERT_TRUE(State().options->recordSteps);
        m_start = loop.Now();
    }
    TimePoint AtSecond(double s) const {
        return m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }
    void ClickAt(double s, ScreenPoint at, ClickButton button = ClickButton::Left) {
        loop.At(AtSecond(s), [this, at, button] { recorder.UserClick(at, button); });
    }
    void EndRecordingAt(double s) {
        loop.At(AtSecond(s), [this] { recorder.UserKey(KeyStroke{NamedKey::Escape, 0}); });
    }
    // What the screen showed in `area` before anything was laid over the noise.
    Image NoiseIn(const ScreenRect& area) const {
        Image part(area.width, area.height);
        for (std::int32_t y = 0; y < area.height; ++y) {
            for (std::int32_t x = 0; x < area.width; ++x) part.At(x, y) = m_noise.At(area.x + x, area.y + y);
        }
        return part;
    }
    Image StoredPicture(const std::string& name) const {
        const PngRead read = ReadPngFile(folder / name);
        EXPECT_TRUE(read.image.has_value()) << read.problem;
        return read.image.value_or(Image{});
    }
    std::set<std::string> PngFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
        }
        return names;
    }
    // The sections of a step's wait that the stored file has.
    std::vector<std::string> WaitSections() const {
        const ProfileFile file = ProfileFile::FromBytes(folder.Read("Settings.ini"));
        std::vector<std::string> found;
        for (std::string_view section :
             {keys::kWaitForSection, keys::kWaitXSection, keys::kWaitYSection, keys::kWaitColourSection,
              keys::kWaitToleranceSection, keys::kWaitPictureSection, keys::kWaitLeftSection, keys::kWaitTopSection,
              keys::kWaitWidthSection, keys::kWaitHeightSection, keys::kWaitThresholdSection, keys::kWaitOffsetXSection,
              keys::kWaitOffsetYSection, keys::kWaitClickAtSection, keys::kWaitTimeoutSection,
              keys::kWaitOnTimeoutSection, keys::kWaitRateSection}) {
            if (file.HasSection(section)) found.emplace_back(section);
        }
        return found;
    }

    TempFolder folder;
    VirtualEventLoop loop;
    TimedDesktop desktop{loop};
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    FakeInputRecorder recorder{loop};
    Image m_noise = NoiseImage(kScreen.width, kScreen.height, 29);
    FlakyScreen screen{loop, kScreen, MakePixel(20, 20, 20)};
    std::unique_ptr<Tapwell> app;
    std::unique_ptr<ProgramWindow> window;
    TimePoint m_start{};
};

TEST_F(RecordPicturesTest, OffByDefaultNoPictureIsTakenAndTheFileGainsNoWaitKeys) {
    EXPECT_FALSE(State().options->recordPictures);
    StartRecording();
    ClickAt(1.0, {400, 300});
    ClickAt(2.0, {100, 50}, ClickButton::Right);
    EndRecordingAt(3.0);
    loop.RunFor(std::chrono::seconds(4));
    ASSERT_EQ(State().table->StepCount(), 2);
    for (int row = 0; row < 2; ++row) EXPECT_TRUE(State().table->Row(row).wait.Empty()) << row;
    EXPECT_TRUE(screen.Reads().empty());
    EXPECT_TRUE(PngFiles().empty());

    app->Life().FormQueryUnload();
    app->Life().FormUnload();
    EXPECT_EQ(app->Settings().ReadSetting(keys::kStepCountSection, keys::kStepCountKey), "2");
    EXPECT_EQ(WaitSections(), std::vector<std::string>{});
    EXPECT_EQ(app->Settings().ReadSetting(keys::kFormSection, keys::kRecordPicturesKey), "");
    EXPECT_TRUE(dialogs.Requests().empty());
}

// Each click's square is read the moment the click is heard: the screen
// that its window draws in answer 5 ms later, before the recording's next
// poll, is not what the step waits for.
TEST_F(RecordPicturesTest, EachRecordedClickWaitsForTheScreenAsItWasWhenClicked) {
    CheckRecordPictures();
    StartRecording();
    const std::vector<ScreenPoint> clicks = {{400, 300}, {123, 456}, {650, 120}};
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const double s = 1.003 + static_cast<double>(i);  // between two of the recording's polls
        ClickAt(s, clicks[i], i == 1 ? ClickButton::Right : ClickButton::Left);
        screen.Fill({clicks[i].x - 30, clicks[i].y - 30, 60, 60}, MakePixel(0, 0, 255),
                    AtSecond(s) + std::chrono::milliseconds(5));
    }
    ClickAt(3.5, {550, 450});  // on the program: no row, nothing read
    EndRecordingAt(4.0);
    loop.RunFor(std::chrono::seconds(5));

    ASSERT_EQ(State().table->StepCount(), 3);
    ASSERT_EQ(screen.Reads().size(), 3u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(i);
        const ScreenRect square{clicks[i].x - 24, clicks[i].y - 24, 48, 48};
        EXPECT_EQ(screen.Reads()[i], square);
        EXPECT_EQ(screen.ReadTimes()[i], AtSecond(1.003 + static_cast<double>(i)));
        const StepCondition& wait = State().table->Row(static_cast<int>(i)).wait;
        StepCondition expected;
        expected.kind = "picture";
        expected.picture = wait.picture;  // checked below
        EXPECT_EQ(wait, expected);        // every other field at its default
        EXPECT_EQ(StoredPicture(wait.picture), NoiseIn(square));
        names.insert(wait.picture);
    }
    EXPECT_EQ(names, (std::set<std::string>{"recorded-1.png", "recorded-2.png", "recorded-3.png"}));
    EXPECT_EQ(PngFiles(), names);
    EXPECT_EQ(State().table->Row(1).button, ClickButton::Right);
    EXPECT_TRUE(dialogs.Requests().empty());

    // Stored with the table: the picture's name, and no offset.
    app->Life().FormQueryUnload();
    app->Life().FormUnload();
    SettingsStore& settings = app->Settings();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const std::string key = std::to_string(row);
        EXPECT_EQ(settings.ReadSetting(keys::kWaitForSection, key), "picture");
        EXPECT_EQ(settings.ReadSetting(keys::kWaitPictureSection, key), State().table->Row(row).wait.picture);
    }
    EXPECT_EQ(WaitSections(), (std::vector<std::string>{"WaitFor", "WaitPicture"}));
}

// At the screen's edges the square is cut; the offset from the cut
// square's centre brings the click back to the place recorded.
TEST_F(RecordPicturesTest, AtTheScreensEdgesTheSquareIsClippedAndTheOffsetKeepsThePlace) {
    struct Case {
        ScreenPoint at;
        ScreenRect square;
        const char* offsetX;
        const char* offsetY;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {0, 0, 24, 24}, "-12", "-12"},     {{799, 599}, {775, 575, 25, 25}, "12", "12"},
        {{799, 0}, {775, 0, 25, 24}, "12", "-12"},  {{0, 599}, {0, 575, 24, 25}, "-12", "12"},
        {{10, 300}, {0, 276, 34, 48}, "-7", ""},    {{400, 22}, {376, 0, 48, 46}, "", "-1"},
        {{24, 24}, {0, 0, 48, 48}, "", ""},         {{776, 576}, {752, 552, 48, 48}, "", ""},
        {{777, 577}, {753, 553, 47, 47}, "1", "1"},
    };
    CheckRecordPictures();
    StartRecording();
    for (std::size_t i = 0; i < cases.size(); ++i) ClickAt(1.0 + 0.5 * static_cast<double>(i), cases[i].at);
    loop.RunFor(std::chrono::seconds(7));
    ASSERT_EQ(State().table->StepCount(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const StepCondition& wait = State().table->Row(static_cast<int>(i)).wait;
        EXPECT_EQ(wait.kind, "picture");
        EXPECT_EQ(wait.offsetX, c.offsetX);
        EXPECT_EQ(wait.offsetY, c.offsetY);
        EXPECT_EQ(screen.Reads().at(i), c.square);
        EXPECT_EQ(StoredPicture(wait.picture), NoiseIn(c.square));
        // As the run finds it: the picture's left plus half its width, plus the offset.
        const ScreenPoint offset = OffsetFromCentre(c.square, c.at);
        EXPECT_EQ(c.square.x + c.square.width / 2 + offset.x, c.at.x);
        EXPECT_EQ(c.square.y + c.square.height / 2 + offset.y, c.at.y);
    }
}

// The run afterwards: each step waits for its picture, and clicks where the
// user clicked once the screen shows it.
TEST_F(RecordPicturesTest, TheRecordedTableWaitsForEachPictureAndClicksWhereTheUserDid) {
    // The noise of the fixture, with two patches of one colour, goes when the
    // recording ends, and comes back 3.45 s into the run.
    FlakyScreen changing{loop, kScreen, MakePixel(20, 20, 20)};
    MakeApp(&changing, {});
    const Pixel plain = MakePixel(200, 200, 210);
    auto showScreen = [&](TimePoint from, std::optional<TimePoint> until) {
        changing.Show(m_noise, {0, 0}, from, until);
        changing.Fill({40, 40, 100, 100}, plain, from, until);
        changing.Fill({620, 420, 100, 100}, plain, from, until);
    };
    CheckRecordPictures();
    StartRecording();
    showScreen(m_start, AtSecond(3.0));
    ClickAt(1.0, {400, 300});
    ClickAt(1.5, {799, 0}, ClickButton::Right);  // a corner: the square is clipped
    ClickAt(1.7, {670, 470});                    // one colour, which the patch at 40,40 has too
    EndRecordingAt(2.0);
    loop.RunFor(std::chrono::seconds(3));
    ASSERT_EQ(State().table->StepCount(), 3);
    ASSERT_FALSE(State().options->recordSteps);
    const StepCondition& flat = State().table->Row(2).wait;
    EXPECT_EQ(std::vector<std::string>({flat.left, flat.top, flat.width, flat.height}),
              (std::vector<std::string>{"646", "446", "48", "48"}));
    for (int row = 0; row < 2; ++row) EXPECT_EQ(State().table->Row(row).wait.width, "") << row;

    const TimePoint runStart = loop.Now();
    showScreen(runStart + std::chrono::milliseconds(3450), std::nullopt);
    EXPECT_EQ(app->PlayTable(1), RunEnd::Finished);
    loop.Pump();
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 400,300", "left 400,300", "set 799,0", "right 799,0",
                                                       "set 670,470", "left 670,470"}));
    ASSERT_EQ(desktop.ClickTimes().size(), 3u);
    const auto since = [&](Clock::duration elapsed) {
        return std::chrono::duration<double>(VirtualEventLoop::kStart + elapsed - runStart).count();
    };
    // Step 1 waits its 1.0 s, then polls ten times a second: the poll at 3.5 s sees it.
    EXPECT_NEAR(since(desktop.ClickTimes()[0]), 3.5, 1e-6);
    // Steps 2 and 3 wait their 0.5 s and 0.2 s; their pictures are there at their first polls.
    EXPECT_NEAR(since(desktop.ClickTimes()[1]), 4.0, 1e-6);
    EXPECT_NEAR(since(desktop.ClickTimes()[2]), 4.2, 1e-6);
    EXPECT_TRUE(dialogs.Requests().empty());
}

// Without a picture the click is still recorded, with no wait; the hint says
// so at the first such click, and the count goes on after it.
TEST_F(RecordPicturesTest, AClickWhoseScreenCannotBeReadIsRecordedWithoutAWaitAndTheHintSaysSoOnce) {
    struct Case {
        const char* name;
        bool noReader;
        const char* cannotRead;
        bool failReads;
        std::size_t reads;  // areas read for the three clicks
    };
    const std::vector<Case> cases = {
        {"no screen reader", true, "", false, 0},
        {"a screen this desktop cannot read", false, "Screen sharing was refused.", false, 0},
        {"reads that fail", false, "", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.SetUnreadable(c.cannotRead);
        screen.failReads = c.failReads;
        screen.ClearReads();
        MakeApp(c.noReader ? nullptr : &screen, {});
        CheckRecordPictures();
        StartRecording();
        ClickAt(1.0, {400, 300});
        ClickAt(2.0, {410, 300});
        ClickAt(3.0, {420, 300});
        loop.RunFor(std::chrono::seconds(4));
        ASSERT_EQ(State().table->StepCount(), 3);
        for (int row = 0; row < 3; ++row) EXPECT_TRUE(State().table->Row(row).wait.Empty()) << row;
        EXPECT_EQ(State().table->Row(2).x, "420");
        EXPECT_EQ(screen.Reads().size(), c.reads);
        EXPECT_EQ(window->hints, (std::vector<std::string>{"Rec 0, Esc ends", "Rec 1, no pictures", "Rec 2, Esc ends",
                                                           "Rec 3, Esc ends"}));
        EXPECT_TRUE(PngFiles().empty());
        EXPECT_TRUE(dialogs.Requests().empty());
        app->RecordSteps_Click();

        // A new recording says it again, once.
        window->hints.clear();
        StartRecording();
        ClickAt(1.0, {400, 300});
        ClickAt(2.0, {410, 300});
        loop.RunFor(std::chrono::seconds(3));
        EXPECT_EQ(window->hints,
                  (std::vector<std::string>{"Rec 0, Esc ends", "Rec 1, no pictures", "Rec 2, Esc ends"}));
        app->RecordSteps_Click();
    }
}

// A screen that cannot be read for a while: the clicks then have no
// picture, those before and after have theirs, and the hint speaks once.
TEST_F(RecordPicturesTest, OnlyTheClicksWhoseScreenCouldNotBeReadGoWithoutAPicture) {
    CheckRecordPictures();
    StartRecording();
    ClickAt(1.0, {400, 300});
    loop.At(AtSecond(1.5), [&] { screen.failReads = true; });
    ClickAt(2.0, {300, 300});
    ClickAt(2.5, {300, 200});
    loop.At(AtSecond(2.8), [&] { screen.failReads = false; });
    ClickAt(3.0, {200, 200});
    ClickAt(3.5, {850, 200});  // past the screen's right edge: nothing to read there
    loop.RunFor(std::chrono::seconds(4));
    ASSERT_EQ(State().table->StepCount(), 5);
    EXPECT_EQ(State().table->Row(0).wait.picture, "recorded-1.png");
    EXPECT_TRUE(State().table->Row(1).wait.Empty());
    EXPECT_TRUE(State().table->Row(2).wait.Empty());
    EXPECT_EQ(State().table->Row(3).wait.picture, "recorded-2.png");
    EXPECT_TRUE(State().table->Row(4).wait.Empty());
    EXPECT_EQ(StoredPicture("recorded-2.png"), NoiseIn({176, 176, 48, 48}));
    EXPECT_EQ(window->hints, (std::vector<std::string>{"Rec 0, Esc ends", "Rec 1, Esc ends", "Rec 2, no pictures",
                                                       "Rec 3, Esc ends", "Rec 4, Esc ends", "Rec 5, Esc ends"}));
}

// A picture that cannot be written is told as every failed write is; the
// recording ends before the box, its row kept without a wait, so the click
// that answers the box is not recorded.
TEST_F(RecordPicturesTest, APictureThatCannotBeWrittenEndsTheRecordingWithTheWritesMessage) {
    const std::filesystem::path missing = folder / "pictures";  // no such folder
    MakeApp(&screen, missing);
    CheckRecordPictures();
    StartRecording();
    ClickAt(1.0, {400, 300});
    ClickAt(1.01, {200, 300});  // heard in the same poll, after the failure
    ClickAt(2.0, {300, 300});
    loop.RunFor(std::chrono::seconds(3));
    EXPECT_FALSE(State().options->recordSteps);
    EXPECT_FALSE(recorder.Listening());
    ASSERT_EQ(State().table->StepCount(), 1);
    EXPECT_EQ(State().table->Row(0).x, "400");
    EXPECT_TRUE(State().table->Row(0).wait.Empty());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].text, "Could not write " + (missing / "recorded-1.png").string() +
                                              ": No such file or directory. Recording ended: step 1 is kept "
                                              "without its picture.");
    EXPECT_EQ(dialogs.Requests()[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(State().hint->text, "");
}

// Names already taken in the folder (pictures of other steps and sets,
// anything at all) are passed over and left as they are; a second recording
// keeps the first one's pictures too.
TEST_F(RecordPicturesTest, PicturesTakeNamesNoFileHasAndNeverWriteOverOne) {
    folder.Write("recorded-1.png", "another step's picture");
    folder.Write("recorded-3.png", "and another");
    std::filesystem::create_directory(folder / "recorded-4.png");
    CheckRecordPictures();
    StartRecording();
    ClickAt(1.0, {100, 100});
    ClickAt(2.0, {200, 100});
    ClickAt(3.0, {300, 100});
    loop.RunFor(std::chrono::seconds(4));
    app->RecordSteps_Click();
    std::vector<std::string> first;
    for (int row = 0; row < 3; ++row) first.push_back(State().table->Row(row).wait.picture);
    EXPECT_EQ(first, (std::vector<std::string>{"recorded-2.png", "recorded-5.png", "recorded-6.png"}));
    EXPECT_EQ(folder.Read("recorded-1.png"), "another step's picture");
    EXPECT_EQ(folder.Read("recorded-3.png"), "and another");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "recorded-4.png"));
    EXPECT_EQ(StoredPicture("recorded-5.png"), NoiseIn({176, 76, 48, 48}));

    StartRecording();
    ClickAt(1.0, {400, 400});
    loop.RunFor(std::chrono::seconds(2));
    app->RecordSteps_Click();
    EXPECT_EQ(State().table->Row(0).wait.picture, "recorded-7.png");
    EXPECT_EQ(StoredPicture("recorded-2.png"), NoiseIn({76, 76, 48, 48}));
    EXPECT_EQ(StoredPicture("recorded-7.png"), NoiseIn({376, 376, 48, 48}));
    EXPECT_TRUE(dialogs.Requests().empty());
}

// Checked while a recording runs, the clicks from then on get pictures;
// unchecked, none.
TEST_F(RecordPicturesTest, TheItemActsOnTheClicksAfterIt) {
    StartRecording();
    ClickAt(1.0, {100, 100});
    loop.At(AtSecond(1.5), [&] { app->Options().recpics_Click(); });
    ClickAt(2.0, {200, 100});
    loop.At(AtSecond(2.5), [&] { app->Options().recpics_Click(); });
    ClickAt(3.0, {300, 100});
    loop.RunFor(std::chrono::seconds(4));
    ASSERT_EQ(State().table->StepCount(), 3);
    EXPECT_TRUE(State().table->Row(0).wait.Empty());
    EXPECT_EQ(State().table->Row(1).wait.picture, "recorded-1.png");
    EXPECT_TRUE(State().table->Row(2).wait.Empty());
    EXPECT_EQ(screen.Reads(), (std::vector<ScreenRect>{{176, 76, 48, 48}}));
}

// The item sits right after Record Steps, shown where steps can be recorded,
// with its own mark.
TEST_F(RecordPicturesTest, TheMenuItemFollowsRecordStepsAndCarriesItsMark) {
    const std::span<const menu_model::Entry> entries = menu_model::Entries();
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [](const menu_model::Entry& e) { return std::string(e.name) == "recpics"; });
    ASSERT_NE(at, entries.end());
    ASSERT_NE(at, entries.begin());
    EXPECT_EQ(std::string((at - 1)->name), "recsteps");
    EXPECT_EQ(std::string(at->menu), menu_model::kMainMenu);
    EXPECT_EQ(at->kind, menu_model::Kind::CheckItem);
    EXPECT_EQ(at->shown, menu_model::ShownWhen::StepsCanBeRecorded);
    EXPECT_TRUE(menu_model::IsShown(*at, *app));
    desktop.SetRecorder(nullptr);
    EXPECT_FALSE(menu_model::IsShown(*at, *app));
    desktop.SetRecorder(&recorder);

    auto mark = [&] {
        for (const MenuMark& m : MenuMarks(State()))
            if (std::string(m.item) == "recpics") return m.checked;
        ADD_FAILURE() << "no mark for recpics";
        return false;
    };
    EXPECT_FALSE(mark());
    at->handler(*app);
    EXPECT_TRUE(mark());
    EXPECT_TRUE(State().options->recordPictures);
    at->handler(*app);
    EXPECT_FALSE(mark());
}

// Stored at the click, read at the next start; a file without the key, or
// with a value that is no number, leaves it off.
TEST_F(RecordPicturesTest, TheSettingIsStoredAtTheClickAndReadAtTheNextStart) {
    app->Options().recpics_Click();
    EXPECT_EQ(app->Settings().ReadSetting(keys::kFormSection, keys::kRecordPicturesKey), "1");
    {
        Tapwell next{app->Services(), folder.Path()};
        next.Life().FormLoad();
        EXPECT_TRUE(next.State().options->recordPictures);
        EXPECT_TRUE(next.Life().IgnoredKeys().empty());
        next.Options().recpics_Click();
        EXPECT_FALSE(next.State().options->recordPictures);
        EXPECT_EQ(next.Settings().ReadSetting(keys::kFormSection, keys::kRecordPicturesKey), "0");
    }
    struct Case {
        const char* stored;  // nullptr: no key
        bool on;
        bool ignored;
    };
    for (const Case& c : {Case{nullptr, false, false}, Case{"0", false, false}, Case{"1", true, false},
                          Case{"", false, false}, Case{"yes", false, true}, Case{"2", true, false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        folder.Write("Settings.ini", std::string("[StepCount]\r\n#=1\r\n[FORM]\r\nStartMin=0\r\n") +
                                         (c.stored ? std::string("RecordPictures=") + c.stored + "\r\n" : ""));
        dialogs.ClearLog();
        Tapwell fresh{app->Services(), folder.Path()};
        fresh.Life().FormLoad();
        EXPECT_EQ(fresh.State().options->recordPictures, c.on);
        EXPECT_EQ(fresh.Life().IgnoredKeys(),
                  c.ignored ? std::vector<std::string>{"FORM/RecordPictures"} : std::vector<std::string>{});
        // Closing stores nothing of it: the key stays as it was, or absent.
        fresh.Life().FormQueryUnload();
        fresh.Life().FormUnload();
        const ProfileFile after = ProfileFile::FromBytes(folder.Read("Settings.ini"));
        EXPECT_EQ(after.Get(keys::kFormSection, keys::kRecordPicturesKey).has_value(), c.stored != nullptr);
        EXPECT_EQ(after.Read(keys::kFormSection, keys::kRecordPicturesKey), c.stored ? c.stored : "");
    }
}

TEST_F(RecordPicturesTest, ASettingThatCannotBeStoredKeepsItsMarkAndSaysWhy) {
    folder.Write("Settings.ini", "[FORM]\r\nRecordPictures=0\r\n");
    std::filesystem::permissions(folder / "Settings.ini", std::filesystem::perms::owner_read);
    app->Options().recpics_Click();
    EXPECT_FALSE(State().options->recordPictures);
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nRecordPictures=0\r\n");
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].text,
              "Could not write " + (folder / "Settings.ini").string() + ": the file is read-only");
}

TEST(ClickSquare, IsCentredOnTheClickAndCutAtTheScreensEdges) {
    struct Case {
        ScreenPoint at;
        ScreenRect square;
    };
    for (const Case& c : {Case{{100, 100}, {76, 76, 48, 48}}, Case{{0, 0}, {0, 0, 24, 24}}, Case{{-1, 5}, {}},
                          Case{{800, 5}, {}}, Case{{5, 600}, {}}, Case{{799, 599}, {775, 575, 25, 25}}}) {
        EXPECT_EQ(ClickSquare(c.at, kScreen), c.square) << c.at.x << "," << c.at.y;
    }
    EXPECT_TRUE(ClickSquare({0, 0}, {0, 0}).Empty());
    EXPECT_EQ(ClickSquare({2, 3}, {5, 4}), (ScreenRect{0, 0, 5, 4}));
}

}  // namespace
}  // namespace tapwell::test
