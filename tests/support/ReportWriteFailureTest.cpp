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
    const std::vector<std::string> expected = {"message \"" + AppCaption() + "\" Ok Exclamation: " +
                                               failed.Message() + " -> Ok (unscripted)"};
    EXPECT_EQ(dialogs.Log(), expected);
    EXPECT_NE(failed.Message().find("Permission denied"), std::string::npos);
    EXPECT_NE(failed.Message().find("Settings.ini"), std::string::npos);
}

TEST(ReportWriteFailure, AWriteThatWorkedShowsNothing) {
    ScriptedDialogs dialogs;
    ReportWriteFailure(dialogs, WriteResult::Success("/data/Settings.ini"));
    EXPECT_TRUE(dialogs.Log().empty());
}

}  // namespace
}  // namespace tapwell
