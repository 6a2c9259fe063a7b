/*
 * Clicks the start-with-Windows option and checks that three records of one choice stay in
 * agreement: the mark in the state, the autostart entry and the AutoWindows setting on disk. A
 * click changes the entry first and writes the setting next, and the mark changes only if both
 * succeed. A failure at either step shows a box and leaves the earlier choice in force. Apart from
 * the last fixture test, which writes a real desktop entry, an in-memory fake takes the place of
 * the system.
 */
#include "options/StartWithWindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/TempFolder.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/posix/XdgAutostart.h"
#include "platform/fake/ScriptedDialogs.h"

namespace tapwell {
namespace {

using test::TempFolder;

class StartWithWindowsTest : public ::testing::Test {
protected:
    std::string Stored() const { return settings.ReadSetting("FORM", "AutoWindows"); }
    std::string Failure(const std::string& text) const {
        return "message \"Tapwell v1.2\" Ok Exclamation: " + text + " -> Ok (unscripted)";
    }

    TempFolder folder;
    SettingsStore settings{folder / "Settings.ini"};
    ScriptedDialogs dialogs;
    EngineState state;
    FakeAutostart autostart;
    // Derived from the folder, so it must be declared after it; the StartWithWindows below takes
    // every other member and comes last.
    const std::filesystem::path program = AutostartProgram(folder / "program folder");
    StartWithWindows sww{state, settings, dialogs, autostart, program};
};

TEST(AutostartProgram, IsTheProgramFolderAndThePlatformsFileName) {
#if defined(_WIN32)
    EXPECT_EQ(AutostartProgram("C:/Apps/Tapwell"), std::filesystem::path("C:/Apps/Tapwell") / "Tapwell.exe");
#else
    EXPECT_EQ(AutostartProgram("/opt/my apps"), std::filesystem::path("/opt/my apps/tapwell"));
#endif
}

TEST_F(StartWithWindowsTest, CheckingRegistersTheProgramAndStoresYes) {
    EXPECT_TRUE(sww.sww_Click());
    EXPECT_TRUE(state.options->startWithWindows);
    EXPECT_EQ(autostart.Registered(), program);
    EXPECT_EQ(Stored(), "yes");
    // Exactly one kind of change is recorded, so nothing beyond the options is announced as
    // changed.
    EXPECT_EQ(state.Changes().Take(), StateChanges{StateChange::Options});
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(StartWithWindowsTest, UncheckingUnregistersAndStoresNo) {
    state.options.Edit().startWithWindows = true;
    // A checked mark normally goes with an existing entry, so both are set up by hand. This call
    // is the "register" in the call list below; the click adds only "unregister".
    ASSERT_TRUE(autostart.Register(program));
    EXPECT_TRUE(sww.sww_Click());
    EXPECT_FALSE(state.options->startWithWindows);
    EXPECT_EQ(autostart.Registered(), std::nullopt);
    EXPECT_EQ(Stored(), "no");
    EXPECT_EQ(autostart.Calls(), (std::vector<std::string>{"register " + program.string(), "unregister"}));
    EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(StartWithWindowsTest, AnEntryThatCannotBeChangedIsReportedAndNothingChanges) {
    // The failure stays in force for both clicks: the first tries to register, the second to
    // unregister.
    autostart.SetFailure("Access is denied");
    EXPECT_FALSE(sww.sww_Click());
    EXPECT_FALSE(state.options->startWithWindows);
    EXPECT_TRUE(state.Changes().Pending().Empty());
    state.options.Edit().startWithWindows = true;
    // Discards the change made by the test's own edit, so the later check for pending changes sees
    // only what the click did.
    state.Changes().Take();
    EXPECT_FALSE(sww.sww_Click());
    EXPECT_TRUE(state.options->startWithWindows);
    // The entry is changed before the setting is written, so a failure there means the file is
    // never created.
    EXPECT_FALSE(std::filesystem::exists(settings.Path()));
    EXPECT_TRUE(state.Changes().Pending().Empty());
    EXPECT_EQ(dialogs.Log(),
              (std::vector<std::string>{Failure("Tapwell could not be set to start when you log on: Access is denied"),
                                        Failure("Tapwell could not stop starting when you log on: Access is denied")}));
}

TEST_F(StartWithWindowsTest, ASettingThatCannotBeWrittenUndoesTheEntry) {
    folder.Write("Settings.ini", "[FORM]\r\nAutoWindows=no\r\n");
    std::filesystem::permissions(settings.Path(), std::filesystem::perms::owner_read);
    EXPECT_FALSE(sww.sww_Click());
    EXPECT_FALSE(state.options->startWithWindows);
    EXPECT_EQ(autostart.Registered(), std::nullopt);
    // The click had already registered the program when the write failed, so it calls unregister
    // to take that back.
    EXPECT_EQ(autostart.Calls(), (std::vector<std::string>{"register " + program.string(), "unregister"}));

    // The same failure in the other direction: the entry is removed, the write fails, and the
    // program has to be registered again.
    state.options.Edit().startWithWindows = true;
    ASSERT_TRUE(autostart.Register(program));
    EXPECT_FALSE(sww.sww_Click());
    EXPECT_TRUE(state.options->startWithWindows);
    EXPECT_EQ(autostart.Registered(), program);
    EXPECT_EQ(folder.Read("Settings.ini"), "[FORM]\r\nAutoWindows=no\r\n");
    const std::string failure = Failure("Could not write " + settings.Path().string() + ": the file is read-only");
    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{failure, failure}));
}

// The whole path on real files: the setting and the desktop entry.
TEST_F(StartWithWindowsTest, WithTheXdgEntryOnDisk) {
    XdgAutostart xdg(folder / "config home");
    StartWithWindows real{state, settings, dialogs, xdg, program};
    EXPECT_TRUE(real.sww_Click());
    EXPECT_EQ(folder.Read("config home/autostart/tapwell.desktop"), XdgAutostart::DesktopEntry(program));
    EXPECT_EQ(Stored(), "yes");
    // The same object is clicked again; the mark left by the first click makes this one an
    // uncheck.
    EXPECT_TRUE(real.sww_Click());
    EXPECT_FALSE(std::filesystem::exists(xdg.EntryPath()));
    EXPECT_EQ(Stored(), "no");
    // Start-up trusted "yes" but the entry was removed by other means: the
    // click still records "no" and clears the mark.
    state.options.Edit().startWithWindows = true;
    // Removing an entry that is already gone counts as success, so no box appears and the setting
    // can follow.
    EXPECT_TRUE(real.sww_Click());
    EXPECT_FALSE(state.options->startWithWindows);
    EXPECT_EQ(Stored(), "no");
    EXPECT_TRUE(dialogs.Log().empty());
}

}  // namespace
}  // namespace tapwell
