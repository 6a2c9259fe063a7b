/*
 * Checks which write results make ReportWriteFailure show a message box and what the box says, by
 * comparing the log of a scripted dialog object. A failed write and a write that left values out
 * each give one box; a plain success gives none.
 */
#include "support/ReportWriteFailure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Version.h"
#include "platform/fake/ScriptedDialogs.h"

namespace tapwell {
namespace {

TEST(ReportWriteFailure, AFailedWriteShowsOneBoxNamingTheFileAndTheReason) {
    ScriptedDialogs dialogs;
    const WriteResult failed = WriteResult::Failure("/data/Settings.ini", "Permission denied");
    ReportWriteFailure(dialogs, failed);
    // No answer was scripted for the box, so the log marks its Ok as unscripted.
    const std::vector<std::string> expected = {"message \"" + AppCaption() + "\" Ok Exclamation: " + failed.Message() +
                                               " -> Ok (unscripted)"};
    EXPECT_EQ(dialogs.Log(), expected);
    // The expected line is built from Message() itself, so the reason and the file name have to be
    // checked separately.
    EXPECT_NE(failed.Message().find("Permission denied"), std::string::npos);
    EXPECT_NE(failed.Message().find("Settings.ini"), std::string::npos);
}

TEST(ReportWriteFailure, ValuesLeftOutOfAWriteAreNamedEachOnItsOwnLine) {
    ScriptedDialogs dialogs;
    WriteResult written = WriteResult::Success("/data/Settings.ini");
    // The write still counts as a success; the skipped list alone is enough to bring up the box.
    written.skipped = {"step 3, text to type", "step 12, loop count"};
    ReportWriteFailure(dialogs, written);
    const std::vector<std::string> expected = {
        "message \"" + AppCaption() +
        "\" Ok Exclamation: These values could not be stored in /data/Settings.ini "
        "and were left out:\r\nstep 3, text to type\r\nstep 12, loop count -> Ok (unscripted)"};
    EXPECT_EQ(dialogs.Log(), expected);
}

TEST(ReportWriteFailure, AWriteThatWorkedShowsNothing) {
    ScriptedDialogs dialogs;
    ReportWriteFailure(dialogs, WriteResult::Success("/data/Settings.ini"));
    EXPECT_TRUE(dialogs.Log().empty());
}

}  // namespace
}  // namespace tapwell
