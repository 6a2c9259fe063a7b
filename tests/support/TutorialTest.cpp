/*
 * Walks the tutorial through loading, each press of Next, closing and reloading, and checks its
 * text, captions and visible buttons after each stage. The tutorial marks fields through
 * RecordingMarks, which keeps the current marks and a history of what was shown, and writes the
 * first-run flag to a settings file in a temporary folder. Failed writes arrive in a list through
 * a callback. Form_Load has to come before the first Next, since it sets up the introduction that
 * the presses move on from.
 */
#include "support/Tutorial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "settings/SettingsStore.h"
#include "support/TutorialMarks.h"

namespace tapwell {
namespace {

// Written out here, not taken from the code, so a changed character shows.
const std::vector<std::string> kExpectedParagraphs = {
    "Take a look at the main window.  You should see Inteval field boxes colored red.  Those are your intervals.  "
    "First red box is the minutes field, second one is the seconds.  Basically what this means is, cursors will pause "
    "for that long until moving to the next step.",
    "Take a look again at the main window.  Now you should see 2 textboxes colored in red.  Those are your X and Y "
    "coordinates.  You can either manually input the coordinates or press F12 to copy the coordinate of cursor's "
    "current position.  Move your mouse around the screen and keep on pressing F12, doing so should give you a better "
    "understanding how to set up the main part of the program.",
    "Now a box that is colored in red is the clicks field, meaning how many times should the mouse click a button "
    "before moving to the next step.  To the right of the clicks box you will see 2 small squares, one is red the "
    "other one is green.  This represents which button to press, left or right.  If the left little square is green "
    "than the button that will be pressed is left, if right little square is green - right mouse button will be "
    "pressed.",
    "The L stands for loop.  You can loop the whole table, but you can also loop each single step.  The red box is "
    "where you enter the number of how many times you want the step to loop.",
    "If you still have questions about the basic functions of the program, check out the help file.  Also you can "
    "contact me and I'll be glad to help.",
};

// Holds the marks as the main window would, and notes what they were each
// time they were shown.
class RecordingMarks : public TutorialMarks {
public:
    Fields Marked() const override { return marks; }
    // Stores the new marks before noting them, so each history entry describes the state after the
    // change.
    void Show(const Fields& shown) override {
        marks = shown;
        seen.push_back(Names(marks));
    }
    // The marked fields, by the names the user sees.
    static std::string Names(const Fields& fields) {
        // The order must match the indexes of Fields: X is 0, Y is 1 and loops is 5. A different
        // order would make each expectation name the wrong box.
        static const char* kNames[] = {"X", "Y", "minutes", "seconds", "clicks", "loops"};
        std::string text;
        for (size_t i = 0; i < fields.size(); ++i) {
            // The blank goes in only once there is text, so marks at 2 and 3 give "minutes
            // seconds" and no marks give an empty string.
            if (fields[i]) text += (text.empty() ? "" : " ") + std::string(kNames[i]);
        }
        return text;
    }
    // The braces start all the marks as false.
    Fields marks{};
    std::vector<std::string> seen;
};

class TutorialTest : public ::testing::Test {
protected:
    // FirstRun starts at 0 so that the write on loading can be seen. The StepCount section is
    // there to show that the write leaves other sections alone.
    TutorialTest() { folder.Write("Settings.ini", "[StepCount]\r\n#=3\r\n[FORM]\r\nFirstRun=0\r\n"); }

    test::TempFolder folder;
    SettingsStore settings{folder / "Settings.ini"};
    RecordingMarks redMarks;
    std::vector<std::string> failures;
    // Declared last because it is built from the marks and settings above, and its callback
    // appends to failures.
    Tutorial tutorial{redMarks, settings, [this](const WriteResult& r) { failures.push_back(r.Message()); }};
};

TEST_F(TutorialTest, LoadingShowsTheIntroductionAndEndsTheFirstRun) {
    tutorial.Form_Load();
    EXPECT_EQ(tutorial.Counter(), 0);
    // The sentence is spelled out here and not taken from kIntro, so a change to the constant
    // shows up.
    EXPECT_EQ(tutorial.Text(), "This feature of the program will show you step by step how to use the program");
    EXPECT_EQ(tutorial.NextCaption(), "Next->");
    EXPECT_TRUE(tutorial.CloseVisible());
    EXPECT_FALSE(tutorial.HelpVisible());
    EXPECT_EQ(settings.ReadSetting("FORM", "FirstRun"), "1");
    EXPECT_EQ(settings.ReadSetting("StepCount", "#"), "3");
    EXPECT_TRUE(failures.empty());
}

TEST_F(TutorialTest, LoadingWritesTheFlagWhateverItWas) {
    // Covers a flag that is already set, an empty one and one that is not a number; all must end
    // as 1.
    for (const char* before : {"1", "", "yes"}) {
        ASSERT_TRUE(settings.WriteSetting("FORM", "FirstRun", before));
        tutorial.Form_Load();
        EXPECT_EQ(settings.ReadSetting("FORM", "FirstRun"), "1") << before;
    }
    // Written, not merely found: a file that has gone comes back with the flag.
    std::filesystem::remove(settings.Path());
    tutorial.Form_Load();
    EXPECT_EQ(settings.ReadSetting("FORM", "FirstRun"), "1");
}

TEST_F(TutorialTest, AFlagThatCannotBeWrittenIsReported) {
    folder.Write("blocker", "a file where a folder should be");
    // The settings path runs through a regular file, so its folder can be neither opened nor
    // created. This fails whatever rights the user has, which a read-only folder would not do for
    // root.
    SettingsStore blocked(folder / "blocker" / "Settings.ini");
    Tutorial t{redMarks, blocked, [this](const WriteResult& r) { failures.push_back(r.Message()); }};
    t.Form_Load();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Settings.ini"), std::string::npos) << failures[0];
    EXPECT_EQ(t.Text(), Tutorial::kIntro);  // the tutorial still runs
}

// What is expected after one press of Next.
struct Press {
    std::string marked;  // row 0's red fields after the press
    bool closeVisible;
    bool helpVisible;
    std::string nextCaption;
};

TEST_F(TutorialTest, FivePressesWalkThroughTheFieldsAndTheSixthCloses) {
    const std::vector<Press> presses = {
        {"minutes seconds", true, false, "Next->"}, {"X Y", true, false, "Next->"}, {"clicks", true, false, "Next->"},
        {"loops", true, false, "Next->"},           {"", false, true, "Close"},
    };
    tutorial.Form_Load();
    // The counter runs one ahead of the paragraph index: the first press takes it from 0 to 1 and
    // shows paragraph 0, and the fifth takes it to 5 and shows paragraph 4.
    for (size_t i = 0; i < presses.size(); ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        EXPECT_EQ(tutorial.Next(), Tutorial::After::FocusMainWindow);
        EXPECT_EQ(tutorial.Counter(), static_cast<int>(i + 1));
        EXPECT_EQ(tutorial.Text(), kExpectedParagraphs[i]);
        EXPECT_EQ(RecordingMarks::Names(redMarks.marks), presses[i].marked);
        EXPECT_EQ(tutorial.CloseVisible(), presses[i].closeVisible);
        EXPECT_EQ(tutorial.HelpVisible(), presses[i].helpVisible);
        EXPECT_EQ(tutorial.NextCaption(), presses[i].nextCaption);
    }
    // The marks were shown each time, after they had changed.
    EXPECT_EQ(redMarks.seen, (std::vector<std::string>{"minutes seconds", "X Y", "clicks", "loops", ""}));

    // The sixth press only tells the caller to close the window. Counter, text and marks stay as
    // the fifth left them, and the history does not grow.
    EXPECT_EQ(tutorial.Next(), Tutorial::After::CloseWindow);
    EXPECT_EQ(tutorial.Counter(), 5);
    EXPECT_EQ(tutorial.Text(), kExpectedParagraphs[4]);
    EXPECT_EQ(redMarks.seen.size(), 5u);
}

TEST_F(TutorialTest, CloseUnmarksAllSixFields) {
    tutorial.Form_Load();
    // Four presses stop at the loops field, one short of the press that clears the marks by
    // itself.
    for (int i = 0; i < 4; ++i) tutorial.Next();
    ASSERT_EQ(RecordingMarks::Names(redMarks.marks), "loops");
    // At this stage only loops is marked, so clearing just the current step's field would pass
    // unnoticed. With all six set, Close has to clear each one.
    redMarks.marks.fill(true);  // whatever an earlier tutorial left
    tutorial.Close();
    EXPECT_EQ(RecordingMarks::Names(redMarks.marks), "");
    // Guards back(), which must not be called on an empty list.
    ASSERT_FALSE(redMarks.seen.empty());
    EXPECT_EQ(redMarks.seen.back(), "");
}

TEST_F(TutorialTest, ReloadingStartsAgainAtTheIntroduction) {
    tutorial.Form_Load();
    // Five presses reach the end, where the caption reads Close, the close button is hidden and
    // help is visible. Loading again therefore has to reset each of these, as well as the counter.
    for (int i = 0; i < 5; ++i) tutorial.Next();
    tutorial.Form_Load();
    EXPECT_EQ(tutorial.Counter(), 0);
    EXPECT_EQ(tutorial.Text(), Tutorial::kIntro);
    EXPECT_EQ(tutorial.NextCaption(), "Next->");
    EXPECT_TRUE(tutorial.CloseVisible());
    EXPECT_FALSE(tutorial.HelpVisible());
    // The first press after reloading must mark the first step's fields again and not carry on
    // from the old position.
    EXPECT_EQ(tutorial.Next(), Tutorial::After::FocusMainWindow);
    EXPECT_EQ(RecordingMarks::Names(redMarks.marks), "minutes seconds");
}

TEST(TutorialTextTest, TheParagraphsAreKeptCharacterForCharacter) {
    // Stops here when the counts differ, so the loop below cannot index past the shorter list.
    ASSERT_EQ(Tutorial::kParagraphs.size(), kExpectedParagraphs.size());
    for (size_t i = 0; i < kExpectedParagraphs.size(); ++i) {
        EXPECT_EQ(Tutorial::kParagraphs[i], kExpectedParagraphs[i]) << i;
    }
    // The known slips stay as users have always read them.
    EXPECT_NE(Tutorial::kParagraphs[0].find("Inteval field boxes"), std::string_view::npos);
    // The comparison above would still pass if both lists were corrected alike; these searches
    // would not.
    EXPECT_NE(Tutorial::kParagraphs[2].find("green than the button"), std::string_view::npos);
    EXPECT_NE(Tutorial::kParagraphs[4].find("program, check"), std::string_view::npos);
}

}  // namespace
}  // namespace tapwell
