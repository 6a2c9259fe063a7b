// The player's boxes on a terminal: printed on the error output, questions
// answered from the input, input boxes cancelled, the pause box waiting for
// Enter only where someone can press it.
#include "platform/posix/TerminalDialogs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "engine/RunControl.h"

namespace tapwell {
namespace {

struct AnswerCase {
    const char* what;
    std::string input;
    DialogAnswer answer;
};

// Only a whole line of y or yes agrees. A longer word such as "yess", an empty line and the end of
// the input all count as No, so a program run without anyone to answer does not go ahead.
TEST(TerminalDialogs, AQuestionReadsItsAnswerAsALine) {
    const AnswerCase cases[] = {
        {"yes", "yes\nrest\n", DialogAnswer::Yes},
        {"y with a CR", "y\r\n", DialogAnswer::Yes},
        {"no", "n\n", DialogAnswer::No},
        {"an empty line", "\n", DialogAnswer::No},
        {"something else", "yess\n", DialogAnswer::No},
        {"the input's end", "", DialogAnswer::No},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.input);
        std::ostringstream err;
        TerminalDialogs boxes(in, err, false);
        EXPECT_EQ(boxes.MessageBox("Go on?\r\nReally?", "Tapwell", MessageButtons::YesNo, MessageIcon::Question),
                  c.answer);
        // rfind with position 0 tests whether the output starts with this text. The CR LF inside
        // the question must come out as a plain line feed.
        EXPECT_EQ(err.str().rfind("Tapwell: Go on?\nReally? [y/N] ", 0), 0u) << err.str();
    }
}

TEST(TerminalDialogs, AMessageIsPrintedAndReadsNothing) {
    std::istringstream in("kept\n");
    std::ostringstream err;
    // Even with the terminal flag set, an ordinary message does not wait for Enter; the line left
    // in the stream shows that.
    TerminalDialogs boxes(in, err, true);
    EXPECT_EQ(boxes.MessageBox("Saved.", "Tapwell v1.2", MessageButtons::Ok, MessageIcon::Information),
              DialogAnswer::Ok);
    EXPECT_EQ(err.str(), "Tapwell v1.2: Saved.\n");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "kept");
}

TEST(TerminalDialogs, AnInputBoxIsCancelled) {
    std::istringstream in("typed\n");
    std::ostringstream err;
    TerminalDialogs boxes(in, err, true);
    // The result is empty although a line is waiting and a default of "1" is given: neither may be
    // taken for the user's answer.
    EXPECT_EQ(boxes.InputBox("How many steps?", "Tapwell", "1"), std::nullopt);
    EXPECT_NE(err.str().find("How many steps?"), std::string::npos);
    EXPECT_NE(err.str().find("cancel"), std::string::npos);
}

TEST(TerminalDialogs, ThePauseWaitsForEnterOnATerminal) {
    std::istringstream in("\nafter\n");
    std::ostringstream err;
    TerminalDialogs boxes(in, err, true);
    EXPECT_EQ(boxes.MessageBox(RunControl::kPauseText, RunControl::kPauseTitle, MessageButtons::Ok, MessageIcon::None),
              DialogAnswer::Ok);
    // The engine's own wording asks for an OK button, which a terminal lacks, so the pause is
    // printed with other words and without its title.
    EXPECT_EQ(err.str(), "Paused. Press Enter to go on.");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "after") << "the pause took one line";
}

TEST(TerminalDialogs, ThePauseElsewhereIsPrintedAsTheEngineShowsIt) {
    std::istringstream in("\nafter\n");
    std::ostringstream err;
    // Only this flag differs from the test before: without a terminal the pause must not wait.
    TerminalDialogs boxes(in, err, false);
    EXPECT_EQ(boxes.MessageBox(RunControl::kPauseText, RunControl::kPauseTitle, MessageButtons::Ok, MessageIcon::None),
              DialogAnswer::Ok);
    EXPECT_EQ(err.str(), "PAUSED: Paused. Press OK to resume.\n");
    std::string rest;
    std::getline(in, rest);
    // The first line of the input is the empty one. Had the pause read it, this would be "after".
    EXPECT_EQ(rest, "") << "nothing was read";
}

// A pipe whose ends close with the test.
class Pipe {
public:
    // O_CLOEXEC keeps the ends out of programs started meanwhile, which could otherwise hold the
    // write end open and hide the end of the input.
    Pipe() { EXPECT_EQ(::pipe2(m_ends, O_CLOEXEC), 0); }
    ~Pipe() {
        for (int end : m_ends) {
            if (end >= 0) ::close(end);
        }
    }
    // A copy would close the same descriptors a second time.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int Read() const { return m_ends[0]; }
    void Write(const std::string& bytes) const {
        EXPECT_EQ(::write(m_ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseWrite() {
        ::close(m_ends[1]);
        // Marks the end as closed, so the destructor does not close a number that may by then
        // belong to another file.
        m_ends[1] = -1;
    }

private:
    int m_ends[2] = {-1, -1};
};

TEST(TerminalDialogs, FromADescriptorAnswersComeLineByLineAsFromAStream) {
    Pipe input, interrupt;
    input.Write("y\r\nno\nyes");
    // Closed before the questions, so that the reader meets the end of the input instead of
    // waiting for more.
    input.CloseWrite();
    std::ostringstream err;
    TerminalDialogs boxes(input.Read(), interrupt.Read(), err, true);
    // One read may bring several lines: each question takes one; the last
    // needs no line end.
    const DialogAnswer expected[] = {DialogAnswer::Yes, DialogAnswer::No, DialogAnswer::Yes, DialogAnswer::No};
    // The lines are "y" with a CR, "no" and "yes"; the fourth question finds nothing left and gets
    // No.
    for (DialogAnswer answer : expected) {
        EXPECT_EQ(boxes.MessageBox("Go on?", "Tapwell", MessageButtons::YesNo, MessageIcon::Question), answer);
    }
}

TEST(TerminalDialogs, ASignalEndsTheWaitForAnAnswer) {
    // Nothing is typed and the input stays open: only the interrupt ends the wait.
    Pipe input, interrupt;
    // Written before the first question, so the interrupt is already readable when the wait
    // begins.
    interrupt.Write("x");
    std::ostringstream err;
    TerminalDialogs boxes(input.Read(), interrupt.Read(), err, true);
    EXPECT_EQ(boxes.MessageBox("Go on?", "Tapwell", MessageButtons::YesNo, MessageIcon::Question), DialogAnswer::No);
    EXPECT_EQ(boxes.MessageBox(RunControl::kPauseText, RunControl::kPauseTitle, MessageButtons::Ok, MessageIcon::None),
              DialogAnswer::Ok);
    // The byte stays for the event loop, which ends the program.
    char byte = 0;
    // Both boxes must have noticed the byte without reading it. Had one taken it, this read would
    // block, as the write end is still open.
    EXPECT_EQ(::read(interrupt.Read(), &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
}

}  // namespace
}  // namespace tapwell
