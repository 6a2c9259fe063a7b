/*
 * Runs ErrorStep with scripted dialogs and a recording shell, so no box opens and no mail program
 * starts. With logging off, an error leads to a warning box only; with logging on, it is appended
 * to Error.log and the user is asked whether to send it. A Yes leads on to the address box and
 * then to a mail link whose body is the percent-encoded log. Answers are queued before the call,
 * in the order the boxes appear. The tests then compare the boxes shown, the link passed to the
 * shell and what is left of the log.
 */
#include "support/ErrorStep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fake/Printers.h"
#include "helpers/TempFolder.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"

namespace tapwell {
namespace {

using test::TempFolder;

// Ten spaces take the place of each line end of the log in the mail body, and also follow the
// address.
const std::string kTen = "          ";
const std::string kQuestionBox =
    "message \"Tapwell v1.2\" YesNo None: Error has occured.  Would you like to send the Error.log file "
    "right now?";
const std::string kAddressBox =
    "input \"Tapwell v1.2\" default \"\": If you would like to have personal notification about fix of "
    "this bug, please type in your E-Mail address, otherwise, press Cancel";
// Unlike the two boxes above, this text already includes its answer. The test has to queue that
// Ok, or the entry would end in "(unscripted)".
const std::string kThanksBox =
    "message \"Tapwell v1.2\" Ok Information: After you send this message, you can expect fixes to be made "
    "asap. Thank You. -> Ok";
const std::string kLinkStart = "mailto:help@maker.example?body=";

// Written here rather than taken from the code under test, so that an encoding
// fault cannot cancel itself out.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there: in "%41" the test is 0 + 2 < 3 and the three characters
        // become "A". A cut-off "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class ErrorStepTest : public ::testing::Test {
protected:
    // The body of the one mail link handed to the shell, checked to be a valid URI.
    std::string SentBody() const {
        EXPECT_EQ(shell.Requests().size(), 1u);
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so an empty list is caught here before the first element is read.
        if (shell.Requests().empty()) return {};
        const ShellRequest& request = shell.Requests()[0];
        // The target is copied from the request itself, so this comparison covers the other
        // fields; the target is checked piece by piece below.
        ShellRequest expected{"frmMain", "open", request.target, "", "", 0};
        EXPECT_EQ(request, expected);
        EXPECT_EQ(request.target.rfind(kLinkStart, 0), 0u) << request.target;
        std::string encoded = request.target.substr(kLinkStart.size());
        // The percent sign is allowed as the start of an escape. Any other character here should
        // have been encoded.
        EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%"),
                  std::string::npos)
            << encoded;
        return PercentDecode(encoded);
    }
    bool LogExists() const { return std::filesystem::exists(folder / "Error.log"); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    // Built from the members above it, so it has to stay declared after them.
    ErrorStep step{dialogs, shell, folder.Path(), "help@maker.example"};
};

TEST_F(ErrorStepTest, WithLoggingOffTheWarningHasExactlyThreeLinesAndNothingIsWritten) {
    step.Handle(ConversionError::TypeMismatch(), ErrorStep::kStartButton, false);

    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{"message \"Tapwell\" Ok Exclamation: Error: Type mismatch\r\n"
                                                      "Make sure you have proper characters in the field boxes,\r\n"
                                                      "if nothing helps, delete your Settings.ini -> Ok (unscripted)"});
    std::vector<std::string> lines;
    std::string text = dialogs.Requests().at(0).text;
    // Splits the text at each CRLF. For the last line find returns npos, so substr takes the rest,
    // and the line is stored before the loop ends.
    for (std::size_t start = 0;;) {
        std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].back(), ',');
    EXPECT_TRUE(lines[2].ends_with("Settings.ini"));
    EXPECT_FALSE(LogExists());
    EXPECT_TRUE(shell.Requests().empty());
}

TEST_F(ErrorStepTest, TwoErrorsAnsweredNoThenYesMailBothLinesInOrderAndRemoveTheLog) {
    dialogs.QueueAnswer(DialogAnswer::No);
    step.Handle(ConversionError::TypeMismatch(), ErrorStep::kStartButton, true);
    // Answering No keeps the log, which is why the next error can be sent together with this one.
    EXPECT_EQ(folder.Read("Error.log"), "Tapwell Type mismatch 13 StartButton\r\n");

    // A Yes brings up two more boxes. The missing value cancels the address box, and the Ok
    // answers the closing message.
    dialogs.QueueAnswer(DialogAnswer::Yes);
    dialogs.QueueInput(std::nullopt);
    dialogs.QueueAnswer(DialogAnswer::Ok);
    // The third argument replaces "Tapwell" as the first word of the log line.
    step.Handle(TapwellError(-2147024891, "Access denied", "Scripting"), ErrorStep::kArrayChange, true);

    EXPECT_EQ(dialogs.Log(), (std::vector<std::string>{kQuestionBox + " -> No", kQuestionBox + " -> Yes",
                                                       kAddressBox + " -> cancel", kThanksBox}));
    EXPECT_EQ(SentBody(), "Tapwell Type mismatch 13 StartButton" + kTen +
                              "Scripting Access denied -2147024891 Array_Change" + kTen);
    EXPECT_FALSE(LogExists());
}

TEST_F(ErrorStepTest, ADescriptionWithSpacesIsLoggedUnchangedOnOneLine) {
    dialogs.QueueAnswer(DialogAnswer::No);
    dialogs.QueueAnswer(DialogAnswer::No);
    step.Handle(TapwellError(75, "Path/File access error"), ErrorStep::kFormUnload, true);
    // CR and LF each become one space, which keeps the entry on one line and explains the two
    // spaces in "procedure  call".
    step.Handle(TapwellError(5, "Invalid procedure\r\ncall"), ErrorStep::kStopButton, true);

    EXPECT_EQ(folder.Read("Error.log"),
              "Tapwell Path/File access error 75 Form_Unload\r\nTapwell Invalid procedure  call 5 StopButton\r\n");
    // The description is logged without quotes, so its spaces cannot be told from those between
    // the fields: four fields give six words here.
    std::istringstream words(folder.Read("Error.log").substr(0, folder.Read("Error.log").find('\r')));
    int count = 0;
    for (std::string word; words >> word;) ++count;
    EXPECT_EQ(count, 6);
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct AddressCase {
    std::string name;
    std::optional<std::string> typed;
    std::string bodyStart;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one from ErrorStepTest.
class ErrorStepAddressTest : public ErrorStepTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ErrorStepAddressTest, ATypedAddressLeadsTheBodyAndEmptyOrCancelLeavesItOut) {
    // Writing the log directly skips the question box, so only the address and the closing message
    // need an answer.
    ASSERT_TRUE(step.WriteErrorLog("Tapwell", "Overflow", "6", ErrorStep::kArrayChange));
    dialogs.QueueInput(GetParam().typed);
    dialogs.QueueAnswer(DialogAnswer::Ok);
    step.SendErrorLog();
    EXPECT_EQ(SentBody(), GetParam().bodyStart + "Tapwell Overflow 6 Array_Change" + kTen);
    // Zero shows that no box appeared beyond the two that were given answers.
    EXPECT_EQ(dialogs.UnscriptedCount(), 0);
    EXPECT_FALSE(LogExists());
}

INSTANTIATE_TEST_SUITE_P(Answers, ErrorStepAddressTest,
                         ::testing::Values(AddressCase{"Address", "me@example.org", "Email: me@example.org" + kTen},
                                           AddressCase{"Punctuation", "J. Doe <j@d.example> & co",
                                                       "Email: J. Doe <j@d.example> & co" + kTen},
                                           AddressCase{"Empty", "", ""}, AddressCase{"Cancel", std::nullopt, ""}),
                         [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST_F(ErrorStepTest, WhenTheShellRefusesTheLinkTheLogStaysAndTheUserIsToldWhere) {
    const std::string line = "Tapwell Overflow 6 StopButton\r\n";
    // A line from an earlier error is already there. Handle adds a second, so both the mail body
    // and the kept log must hold the line twice.
    folder.Write("Error.log", line);
    shell.SetResult(2);  // the file-not-found result of the Windows opener
    dialogs.QueueAnswer(DialogAnswer::Yes);
    dialogs.QueueInput("me@example.org");
    dialogs.QueueAnswer(DialogAnswer::Ok);

    step.Handle(ConversionError::Overflow(), ErrorStep::kStopButton, true);

    EXPECT_EQ(dialogs.Log(),
              (std::vector<std::string>{kQuestionBox + " -> Yes", kAddressBox + " -> \"me@example.org\"",
                                        "message \"Tapwell v1.2\" Ok Exclamation: The mail program could not be "
                                        "started, so the error report was not sent.\r\nThe error log is kept in " +
                                            (folder / "Error.log").string() + " -> Ok"}));
    // The shell records a request even when it refuses it, so the body can still be checked.
    EXPECT_EQ(SentBody(), "Email: me@example.org" + kTen + "Tapwell Overflow 6 StopButton" + kTen +
                              "Tapwell Overflow 6 StopButton" + kTen);
    EXPECT_EQ(folder.Read("Error.log"), line + line);
}

TEST_F(ErrorStepTest, ALogThatCannotBeWrittenIsReportedWithTheReasonAndNotOffered) {
    // A folder in the log's place cannot be appended to, even by root.
    std::filesystem::create_directory(folder / "Error.log");
    // Logging is on, yet the user gets the plain warning with the reason as a fourth line, and the
    // question about sending is not asked.
    step.Handle(ConversionError::TypeMismatch(), ErrorStep::kStartButton, true);

    EXPECT_EQ(dialogs.Log(),
              std::vector<std::string>{"message \"Tapwell\" Ok Exclamation: Error: Type mismatch\r\n"
                                       "Make sure you have proper characters in the field boxes,\r\n"
                                       "if nothing helps, delete your Settings.ini\r\n"
                                       "Could not write " +
                                       (folder / "Error.log").string() + ": Is a directory -> Ok (unscripted)"});
    EXPECT_TRUE(shell.Requests().empty());
}

TEST_F(ErrorStepTest, ALogRemovedBeforeTheReportIsReportedAndNothingIsMailed) {
    // The new folder holds no log, which is the same as one that was removed. The step must stop
    // at this one box, before asking for an address.
    step.SendErrorLog();
    EXPECT_EQ(dialogs.Log(), std::vector<std::string>{"message \"Tapwell v1.2\" Ok Exclamation: Could not read " +
                                                      (folder / "Error.log").string() +
                                                      ": No such file or directory -> Ok (unscripted)"});
    EXPECT_TRUE(shell.Requests().empty());
}

TEST(ErrorStepEncoding, OnlyUnreservedCharactersStayAsTheyAre) {
    EXPECT_EQ(ErrorStep::PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(ErrorStep::PercentEncode("a b&c=d?e#f+g%h/i:j@k\r\n"), "a%20b%26c%3Dd%3Fe%23f%2Bg%25h%2Fi%3Aj%40k%0D%0A");
    // Each byte is encoded by itself with uppercase digits, so a two-byte UTF-8 letter gives two
    // escapes. The literal is split to keep the e out of \x9F.
    EXPECT_EQ(ErrorStep::PercentEncode("Gr\xC3\xBC\xC3\x9F"
                                       "e"),
              "Gr%C3%BC%C3%9Fe");
}

}  // namespace
}  // namespace tapwell
