/*
 * Tests the colour selector's model against a real settings file in a temporary folder and dialogs
 * that answer from a script. A test opens a model, picks colours into the new swatches, saves, and
 * then checks the outcome, the stored text and the dialog log. Several also read the theme back,
 * since a stored pair need not count as one. Dialog answers have to be queued before the call that
 * asks for them.
 */
#include "options/ColourSelectorModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "platform/fake/ScriptedDialogs.h"

namespace tapwell {
namespace {

// The log entry up to the answer; the tests add " -> Yes" or " -> No" to it.
const std::string kEqualQuestion =
    "message \"Tapwell\" YesNo Question: Backcolor and font color are exactly the same color.  You won't be able "
    "to see text.  Do you still want to continue?";

class ColourSelectorTest : public ::testing::Test {
protected:
    ColourSelectorModel Open() { return ColourSelectorModel(settings, dialogs); }
    std::string Stored(std::string_view key) const { return settings.ReadSetting("Form", key); }

    // Declared before `settings`, whose path is built from it.
    test::TempFolder folder;
    SettingsStore settings{folder / "Settings.ini"};
    ScriptedDialogs dialogs;
};

TEST_F(ColourSelectorTest, OpensOnFontWithEqualNewSwatchesAndDefaultCurrentOnes) {
    ColourSelectorModel model = Open();
    EXPECT_EQ(model.Selected(), ColourChoice::Font);
    EXPECT_EQ(model.NewFont(), model.NewBack());
    // Both new swatches start on one system colour, so saving without a pick raises the question
    // about equal colours.
    EXPECT_EQ(model.NewFont(), kSystemButtonFace);
    // No settings file exists yet, so these are the fallback values: 11825991 is 0xB47347 and
    // 16777215 is 0xFFFFFF.
    EXPECT_EQ(model.CurrentBack(), 11825991);
    EXPECT_EQ(model.CurrentFont(), 16777215);
    EXPECT_EQ(model.Preview(), std::nullopt);
}

TEST_F(ColourSelectorTest, CurrentSwatchesShowTheStoredPairAsStored) {
    // The rows cover plain colours, system colours, which are negative because their top bit is
    // set, and values that are no number or empty, which fall back to the defaults.
    const std::vector<std::tuple<std::string, ColourWord, ColourWord>> cases{
        {"BGColor=255\r\nFontColor=65280\r\n", 255, 65280},
        {"BGColor=-2147483633\r\nFontColor=-2147483640\r\n", -2147483633, -2147483640},
        {"BGColor=junk\r\nFontColor=\r\n", 11825991, 16777215},
    };
    for (const auto& [lines, back, font] : cases) {
        SCOPED_TRACE(lines);
        // The section is written in capitals here and as "Form" elsewhere, so its name has to
        // match whatever the case. One store serves all the rows, so each new model must see the
        // file as it is now.
        folder.Write("Settings.ini", "[FORM]\r\n" + lines);
        ColourSelectorModel model = Open();
        EXPECT_EQ(model.CurrentBack(), back);
        EXPECT_EQ(model.CurrentFont(), font);
    }
}

TEST_F(ColourSelectorTest, PicksGoToTheSelectedSwatchAndThePreview) {
    ColourSelectorModel model = Open();
    EXPECT_TRUE(model.PickAt(ColourField::Square, 0, 0));
    EXPECT_EQ(model.NewFont(), 0xFFFF00);
    EXPECT_EQ(model.NewBack(), kSystemButtonFace);
    EXPECT_EQ(model.Preview(), 0xFFFF00);
    // From here picks go to the background; the font picked before must stay, while the preview
    // follows the latest pick.
    model.Select(ColourChoice::Background);
    EXPECT_TRUE(model.PickAt(ColourField::Square, 255, 255));
    EXPECT_EQ(model.NewBack(), 0x0000FF);
    EXPECT_EQ(model.NewFont(), 0xFFFF00);
    EXPECT_EQ(model.Preview(), 0x0000FF);
    // Outside the drawing nothing changes.
    EXPECT_FALSE(model.PickAt(ColourField::Strip, 20, 5));
    EXPECT_EQ(model.NewBack(), 0x0000FF);
    EXPECT_EQ(model.Preview(), 0x0000FF);
}

TEST_F(ColourSelectorTest, OnlyTheLeftButtonAloneMakesAMovePick) {
    EXPECT_TRUE(ColourSelectorModel::MovePicks(1));
    // 3 includes the value 1 and is still refused, so the state has to equal 1 rather than merely
    // contain it.
    for (int state : {0, 2, 3, 4}) EXPECT_FALSE(ColourSelectorModel::MovePicks(state)) << state;
}

TEST_F(ColourSelectorTest, BlackFromTheStripTopAsBackgroundStoresNoTheme) {
    ColourSelectorModel model = Open();
    // Giving the font a colour first makes the pair differ, so saving asks nothing.
    model.PickAt(ColourField::Square, 0, 0);
    model.Select(ColourChoice::Background);
    model.PickAt(ColourField::Strip, 4, 0);
    EXPECT_EQ(model.SaveNewColors(), ColourSaveOutcome::Saved);
    EXPECT_TRUE(dialogs.Log().empty());
    // In a new file the font line comes first. 16776960 is the picked 0xFFFF00 in decimal.
    EXPECT_EQ(folder.Read("Settings.ini"), "[Form]\r\nFontColor=16776960\r\nBGColor=0\r\n");
    // A background of 0 means no theme, even with a font colour stored beside it.
    EXPECT_FALSE(ReadTheme(settings).HasTheme());
    EXPECT_EQ(model.CurrentFont(), 16776960);
    EXPECT_EQ(model.CurrentBack(), 0);
}

TEST_F(ColourSelectorTest, SavingBeforeAnyPickAsksAndYesStoresTheSameSystemColour) {
    ColourSelectorModel model = Open();
    dialogs.QueueAnswer(DialogAnswer::Yes);
    EXPECT_EQ(model.SaveNewColors(), ColourSaveOutcome::Saved);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{kEqualQuestion + " -> Yes"});
    // -2147483633 is 0x8000000F read as a signed number, the value of kSystemButtonFace.
    EXPECT_EQ(Stored("FontColor"), "-2147483633");
    EXPECT_EQ(Stored("BGColor"), "-2147483633");
    // The negative background counts as no theme.
    EXPECT_FALSE(ReadTheme(settings).HasTheme());
    EXPECT_EQ(model.CurrentBack(), -2147483633);
}

TEST_F(ColourSelectorTest, EqualPicksAnsweredNoWriteNothingButRefreshTheSwatches) {
    ColourSelectorModel model = Open();
    folder.Write("Settings.ini", "[Form]\r\nBGColor=255\r\n");  // changed behind the selector's back
    model.Pick(0x123456);
    model.Select(ColourChoice::Background);
    model.Pick(0x123456);
    dialogs.QueueAnswer(DialogAnswer::No);
    EXPECT_EQ(model.SaveNewColors(), ColourSaveOutcome::Declined);
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{kEqualQuestion + " -> No"});
    EXPECT_EQ(folder.Read("Settings.ini"), "[Form]\r\nBGColor=255\r\n");
    // Declining still reads the file again: the background shows the 255 written after the model
    // was opened, and the font, which has no line, shows its default.
    EXPECT_EQ(model.CurrentBack(), 255);
    EXPECT_EQ(model.CurrentFont(), 16777215);
}

TEST_F(ColourSelectorTest, PresetFillsTheNewSwatchesAndSavingStoresIt) {
    ColourSelectorModel model = Open();
    model.Preset();
    // This is 0x80000008 as a signed number, the system's window text colour. It differs from the
    // preset background, so saving asks no question.
    EXPECT_EQ(model.NewFont(), -2147483640);
    EXPECT_EQ(model.NewBack(), 11825991);
    EXPECT_FALSE(std::filesystem::exists(settings.Path()));  // Preset itself writes nothing
    EXPECT_EQ(model.SaveNewColors(), ColourSaveOutcome::Saved);
    EXPECT_TRUE(dialogs.Log().empty());
    EXPECT_EQ(Stored("FontColor"), "-2147483640");
    EXPECT_EQ(Stored("BGColor"), "11825991");
    ThemeColours theme = ReadTheme(settings);
    // The background is above zero, so this pair counts as a theme although its font value is
    // negative.
    EXPECT_TRUE(theme.HasTheme());
    EXPECT_EQ(theme.FontValue(), kSystemWindowText);
}

TEST_F(ColourSelectorTest, DefaultStoresTheDefaultPairAndAsksForARestart) {
    folder.Write("Settings.ini", "[Form]\r\nBGColor=11825991\r\nFontColor=-2147483640\r\n");
    ColourSelectorModel model = Open();
    EXPECT_TRUE(model.Default());
    // Existing lines are changed in place and keep their order. The background stored is 0, which
    // means no theme, not the 11825991 that the swatch shows when nothing is stored.
    EXPECT_EQ(folder.Read("Settings.ini"), "[Form]\r\nBGColor=0\r\nFontColor=16777215\r\n");
    // No answer was queued, so the scripted dialog answers Ok itself and marks the entry as
    // unscripted.
    EXPECT_EQ(dialogs.Log(),
              std::vector<std::string>{"message \"Tapwell\" Ok Information: You must reload the program in order for "
                                       "changes to take effect. -> Ok (unscripted)"});
}

TEST_F(ColourSelectorTest, AFileThatCannotBeWrittenIsReportedAndKeptAsItWas) {
    const std::string before = "[Form]\r\nBGColor=255\r\nFontColor=65280\r\n";
    folder.Write("Settings.ini", before);
    // Replaces all the file's rights with reading by the owner, so its content can still be
    // compared at the end.
    std::filesystem::permissions(settings.Path(), std::filesystem::perms::owner_read);
    ColourSelectorModel model = Open();
    model.Preset();
    EXPECT_EQ(model.SaveNewColors(), ColourSaveOutcome::Failed);
    EXPECT_FALSE(model.Default());
    EXPECT_EQ(folder.Read("Settings.ini"), before);
    const std::string failure = "message \"Tapwell v1.2\" Ok Exclamation: Could not write " + settings.Path().string() +
                                ": the file is read-only -> Ok (unscripted)";
    // One report from each of the two failed calls. Default() must not go on to ask for a restart
    // when nothing was stored.
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{failure, failure}));
}

}  // namespace
}  // namespace tapwell
