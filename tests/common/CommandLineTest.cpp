/*
 * Runs argument lists through ParseCommandLine and compares what comes back with tables of
 * expected results. Each row pairs its arguments with one of four rule sets, so the same word can
 * be an option under one set and unrecognized under another. Three loops, one a table, check the
 * request and the error text first, then the part of the result that belongs to that request. The
 * remaining tests call the helpers for command words, version text and error text directly. The
 * tables and rule sets are constant, so the tests can run in any order.
 */
#include "common/CommandLine.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tapwell {
namespace {

// The flag says whether the option takes the next argument as its value, which decides who owns
// that argument. With true, "--platform --version" passes both on; with false, "--reverse --help"
// is a request for help. ForeignOption is spelled out in each element because std::array deduces
// its type from them and needs them all alike.
constexpr std::array kToolkitOptions = {ForeignOption{"platform", true}, ForeignOption{"style", true},
                                        ForeignOption{"reverse", false}};
// tapwell: single-dash options and a few two-dash ones belong to the toolkit.
const CommandLineRules kGuiRules{true, kToolkitOptions};
// tapcheck: every option is its own.
const CommandLineRules kConsoleRules{};

using R = CommandLineRequest;
using Args = std::vector<std::string>;

// One row of the first table. Rows are filled by position, so a member added or moved here has to
// be added or moved in each row too.
struct Case {
    const char* what;
    // Points at one of the rule sets above, which live as long as the program, so rows can share a
    // set without owning it.
    const CommandLineRules* rules;
    // The arguments as typed after the program's name; the name itself is not among them.
    Args args;
    R request;
    // Keeps the order of the command line, values included: "-platform xcb -reverse" comes back as
    // the same three strings.
    Args passedOn;      // when request is Run
    std::string error;  // when request is Error
};

// One case a line: the table reads better than the formatter would make it.
// clang-format off
const Case kCases[] = {
    {"nothing", &kGuiRules, {}, R::Run, {}, ""},
    {"help", &kGuiRules, {"--help"}, R::Help, {}, ""},
    {"version", &kGuiRules, {"--version"}, R::Version, {}, ""},
    {"the first of help and version wins", &kGuiRules, {"--version", "--help"}, R::Version, {}, ""},
    {"help after Qt's options", &kGuiRules, {"-platform", "offscreen", "--help"}, R::Help, {}, ""},
    {"Qt's options pass on in order", &kGuiRules, {"-platform", "xcb", "-reverse"}, R::Run,
     {"-platform", "xcb", "-reverse"}, ""},
    {"any single-dash option is Qt's", &kGuiRules, {"-qwindowtitle", "x", "-nosuch"}, R::Run,
     {"-qwindowtitle", "x", "-nosuch"}, ""},
    {"Qt's options with two dashes", &kGuiRules, {"--style", "fusion", "--reverse"}, R::Run,
     {"--style", "fusion", "--reverse"}, ""},
    {"with an equals sign", &kGuiRules, {"--style=fusion"}, R::Run, {"--style=fusion"}, ""},
    {"a toolkit value that looks like ours stays the toolkit's", &kGuiRules, {"--platform", "--version"},
     R::Run, {"--platform", "--version"}, ""},
    {"the same after one dash", &kGuiRules, {"-platform", "--help"}, R::Run, {"-platform", "--help"}, ""},
    {"a value-less toolkit option takes no value", &kGuiRules, {"--reverse", "--help"}, R::Help, {}, ""},
    {"plain arguments pass on", &kGuiRules, {"file.cfg", "-"}, R::Run, {"file.cfg", "-"}, ""},
    {"after -- nothing is ours", &kGuiRules, {"--", "--help", "--bogus"}, R::Run, {"--", "--help", "--bogus"}, ""},
    {"an unknown two-dash option", &kGuiRules, {"--bogus"}, R::Error, {}, "unrecognized option '--bogus'"},
    {"unknown before help is still an error", &kGuiRules, {"--bogus", "--help"}, R::Error, {},
     "unrecognized option '--bogus'"},
    {"no abbreviations", &kGuiRules, {"--vers"}, R::Error, {}, "unrecognized option '--vers'"},
    {"help takes no value", &kGuiRules, {"--help=all"}, R::Error, {}, "option '--help' doesn't allow an argument"},
    {"version takes no value", &kGuiRules, {"--version=1"}, R::Error, {},
     "option '--version' doesn't allow an argument"},
    {"one dash is not ours", &kGuiRules, {"-help"}, R::Run, {"-help"}, ""},
    {"a toolkit name of the other program is unknown", &kConsoleRules, {"--style", "x"}, R::Error, {},
     "unrecognized option '--style'"},
    {"console: help", &kConsoleRules, {"--help"}, R::Help, {}, ""},
    {"console: version", &kConsoleRules, {"--version"}, R::Version, {}, ""},
    {"console: a single-dash option is wrong", &kConsoleRules, {"-x"}, R::Error, {}, "unrecognized option '-x'"},
    {"console: plain arguments are left alone", &kConsoleRules, {"extra"}, R::Run, {"extra"}, ""},
};
// clang-format on

TEST(CommandLine, ReadsEachCase) {
    for (const Case& c : kCases) {
        // A failed check below reports the same source line for whichever row broke it; the trace
        // adds the row's own words to tell them apart.
        SCOPED_TRACE(c.what);
        const CommandLine line = ParseCommandLine(c.args, *c.rules);
        EXPECT_EQ(line.request, c.request);
        // Compared for successful rows as well, where the expected text is empty: a request that
        // succeeds must leave no error behind.
        EXPECT_EQ(line.error, c.error);
        // Only a Run hands arguments on. For "-platform offscreen --help" the result is Help and
        // the list must be empty, although two toolkit arguments were read before the help option.
        EXPECT_EQ(line.passedOn, c.request == R::Run ? c.passedOn : Args{});
    }
}

// tapwell with its player: the toolkit's options and --play with its own.
const CommandLineRules kPlayerRules{true, kToolkitOptions, true};

// A row for the player's options. Rows that expect another request write {} for `play`, a mere
// filler that the loop never compares.
struct PlayCase {
    const char* what;
    const CommandLineRules* rules;
    Args args;
    R request;
    PlayRequest play;   // when request is Play
    std::string error;  // when request is Error
};

// Builds the expected request for a row. An empty optional means the option was not given, which
// differs from any number: "--play" alone expects no loops, "--loops=12" expects 12. The bound on
// actions comes last with a default, so only the rows about it need to name it.
PlayRequest Play(std::string settings, bool single, std::optional<int> loops, std::string report, bool dryRun,
                 std::optional<int> maxActions = std::nullopt) {
    // Filled by position. The two strings, the two switches and the two optional numbers each
    // share a type, so a swapped pair would still compile and show up only as failing rows.
    return PlayRequest{std::move(settings), single, loops, std::move(report), dryRun, maxActions};
}

// clang-format off
const PlayCase kPlayCases[] = {
    {"play alone", &kPlayerRules, {"--play"}, R::Play, Play("", false, std::nullopt, "", false), ""},
    {"every option, values apart", &kPlayerRules,
     {"--play", "--settings", "a.ini", "--single", "--loops", "3", "--report", "r.csv", "--dry-run"}, R::Play,
     Play("a.ini", true, 3, "r.csv", true), ""},
    {"values after an equals sign", &kPlayerRules, {"--settings=b c.ini", "--loops=12", "--report=x.csv", "--play"},
     R::Play, Play("b c.ini", false, 12, "x.csv", false), ""},
    {"a value that looks like an option is a value", &kPlayerRules, {"--play", "--settings", "--single"}, R::Play,
     Play("--single", false, std::nullopt, "", false), ""},
    {"the last of a repeated option wins", &kPlayerRules, {"--play", "--loops", "2", "--loops", "5"}, R::Play,
     Play("", false, 5, "", false), ""},
    {"a bound on the actions", &kPlayerRules, {"--play", "--dry-run", "--max-actions", "2147483647"}, R::Play,
     Play("", false, std::nullopt, "", true, 2147483647), ""},
    {"a bound after an equals sign", &kPlayerRules, {"--play", "--max-actions=7"}, R::Play,
     Play("", false, std::nullopt, "", false, 7), ""},
    {"a bound of 0", &kPlayerRules, {"--play", "--max-actions", "0"}, R::Error, {},
     "option '--max-actions' needs a whole number of 1 or more, not '0'"},
    {"a bound that is no number", &kPlayerRules, {"--play", "--max-actions=1e6"}, R::Error, {},
     "option '--max-actions' needs a whole number of 1 or more, not '1e6'"},
    {"a bound without its number", &kPlayerRules, {"--play", "--max-actions"}, R::Error, {},
     "option '--max-actions' requires an argument"},
    {"a bound without --play", &kPlayerRules, {"--max-actions", "3"}, R::Error, {},
     "option '--max-actions' works only with --play"},
    {"help wins over play", &kPlayerRules, {"--play", "--help"}, R::Help, {}, ""},
    {"loops 0", &kPlayerRules, {"--play", "--loops", "0"}, R::Error, {},
     "option '--loops' needs a whole number of 1 or more, not '0'"},
    {"loops not a number", &kPlayerRules, {"--play", "--loops", "x"}, R::Error, {},
     "option '--loops' needs a whole number of 1 or more, not 'x'"},
    {"loops negative", &kPlayerRules, {"--play", "--loops=-2"}, R::Error, {},
     "option '--loops' needs a whole number of 1 or more, not '-2'"},
    {"loops with a fraction", &kPlayerRules, {"--play", "--loops", "1.5"}, R::Error, {},
     "option '--loops' needs a whole number of 1 or more, not '1.5'"},
    {"loops beyond an int", &kPlayerRules, {"--play", "--loops", "99999999999"}, R::Error, {},
     "option '--loops' needs a whole number of 1 or more, not '99999999999'"},
    {"loops with a sign", &kPlayerRules, {"--play", "--loops", "+3"}, R::Error, {},
     "option '--loops' needs a whole number of 1 or more, not '+3'"},
    {"loops without its number", &kPlayerRules, {"--play", "--loops"}, R::Error, {},
     "option '--loops' requires an argument"},
    {"report without a file", &kPlayerRules, {"--play", "--report"}, R::Error, {},
     "option '--report' requires an argument"},
    {"report with an empty name", &kPlayerRules, {"--play", "--report="}, R::Error, {},
     "option '--report' needs a file name"},
    {"settings without a file", &kPlayerRules, {"--play", "--settings"}, R::Error, {},
     "option '--settings' requires an argument"},
    {"a switch takes no value", &kPlayerRules, {"--play", "--single=yes"}, R::Error, {},
     "option '--single' doesn't allow an argument"},
    {"play takes no value", &kPlayerRules, {"--play=1"}, R::Error, {}, "option '--play' doesn't allow an argument"},
    {"a play option without --play", &kPlayerRules, {"--dry-run"}, R::Error, {},
     "option '--dry-run' works only with --play"},
    {"a valued play option without --play", &kPlayerRules, {"--loops", "2"}, R::Error, {},
     "option '--loops' works only with --play"},
    {"play with a plain word", &kPlayerRules, {"--play", "extra"}, R::Error, {}, "--play takes no argument 'extra'"},
    {"play with a toolkit option", &kPlayerRules, {"--play", "-platform", "xcb"}, R::Error, {},
     "--play takes no argument '-platform'"},
    {"a wrong option still comes first", &kPlayerRules, {"--play", "--bogus"}, R::Error, {},
     "unrecognized option '--bogus'"},
    {"the checker has no player", &kConsoleRules, {"--play"}, R::Error, {}, "unrecognized option '--play'"},
    {"nor does a program that does not ask for it", &kGuiRules, {"--loops", "2"}, R::Error, {},
     "unrecognized option '--loops'"},
    {"without play, the window's run as before", &kPlayerRules, {"-platform", "xcb"}, R::Run, {}, ""},
};
// clang-format on

TEST(CommandLine, ReadsThePlayerOptions) {
    for (const PlayCase& c : kPlayCases) {
        SCOPED_TRACE(c.what);
        const CommandLine line = ParseCommandLine(c.args, *c.rules);
        EXPECT_EQ(line.request, c.request);
        // The whole wording is compared, which also fixes which complaint wins when a line has
        // several: "--play --bogus" must name the unknown option.
        EXPECT_EQ(line.error, c.error);
        // Help, Error and Run rows carry no expected player settings, so what the result holds in
        // `play` for them is left open here.
        if (c.request != R::Play) continue;
        EXPECT_EQ(line.play.settings, c.play.settings);
        // Together with the settings name this shows who took an argument: in "--play --settings
        // --single" the name is "--single" and this must stay false.
        EXPECT_EQ(line.play.single, c.play.single);
        // Compares presence as well as value: a missing number equals only a missing number. For
        // "--loops 2 --loops 5" the answer must be 5, the later one.
        EXPECT_EQ(line.play.loops, c.play.loops);
        EXPECT_EQ(line.play.report, c.play.report);
        EXPECT_EQ(line.play.dryRun, c.play.dryRun);
        EXPECT_EQ(line.play.maxActions, c.play.maxActions);
    }
}

// tapwell: the window, its player and the commands to a running program.
const CommandLineRules kTapwellRules{true, kToolkitOptions, true, true};

// A row for the commands to a running program. The fourth flag of the rules turns these on; under
// kPlayerRules, which leaves it out, "--stop" is an unrecognized option.
struct CommandCase {
    const char* what;
    const CommandLineRules* rules;
    Args args;
    R request;
    OutsideCommand command;  // when request is Command
    std::string error;       // when request is Error
};

// clang-format off
const CommandCase kCommandCases[] = {
    {"stop", &kTapwellRules, {"--stop"}, R::Command, OutsideCommand::Stop, ""},
    {"pause", &kTapwellRules, {"--pause"}, R::Command, OutsideCommand::Pause, ""},
    {"capture", &kTapwellRules, {"--capture"}, R::Command, OutsideCommand::Capture, ""},
    {"the same twice is once", &kTapwellRules, {"--stop", "--stop"}, R::Command, OutsideCommand::Stop, ""},
    {"help wins", &kTapwellRules, {"--stop", "--help"}, R::Help, {}, ""},
    {"two different ones", &kTapwellRules, {"--stop", "--pause"}, R::Error, {},
     "only one of --stop, --pause and --capture at a time, not '--pause' too"},
    {"no value", &kTapwellRules, {"--capture=1"}, R::Error, {}, "option '--capture' doesn't allow an argument"},
    {"not with the player", &kTapwellRules, {"--play", "--stop"}, R::Error, {}, "--stop cannot be used with --play"},
    {"not with a play option", &kTapwellRules, {"--pause", "--loops", "2"}, R::Error, {},
     "--pause cannot be used with --loops"},
    {"no toolkit option", &kTapwellRules, {"--stop", "-platform", "xcb"}, R::Error, {},
     "--stop takes no argument '-platform'"},
    {"no plain word", &kTapwellRules, {"--capture", "now"}, R::Error, {}, "--capture takes no argument 'now'"},
    {"a program that does not ask for them", &kPlayerRules, {"--stop"}, R::Error, {},
     "unrecognized option '--stop'"},
    {"nor does the checker", &kConsoleRules, {"--pause"}, R::Error, {}, "unrecognized option '--pause'"},
    {"the window's run as before", &kTapwellRules, {"-platform", "xcb"}, R::Run, {}, ""},
};
// clang-format on

TEST(CommandLine, ReadsTheCommandsToTheRunningProgram) {
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(c.what);
        const CommandLine line = ParseCommandLine(c.args, *c.rules);
        EXPECT_EQ(line.request, c.request);
        // The wording depends on what stands beside the command: "--pause --loops 2" must be
        // refused because of the pair, not with the "works only with --play" text that "--loops 2"
        // gets alone.
        EXPECT_EQ(line.error, c.error);
        // The {} in the other rows is a filler and could equal a real command, so the command
        // counts only when one is expected.
        if (c.request == R::Command) {
            EXPECT_EQ(line.command, c.command);
            // A command shares its line with no toolkit option or plain word, since "--stop
            // -platform xcb" is an error, so nothing can be left to pass on.
            EXPECT_EQ(line.passedOn, Args{});
        }
    }
}

// Writes each listed command as its word and reads it back. Two commands with the same word would
// fail here too, as one word can read back as only one of them.
TEST(CommandLine, EachCommandsWordReadsBackAsItAndNothingElseIsOne) {
    for (OutsideCommand command : kOutsideCommands) {
        EXPECT_EQ(ParseOutsideCommand(OutsideCommandWord(command)), command) << OutsideCommandWord(command);
    }
    // The match is exact: case, blanks, a cut or lengthened word and a line ending each spoil it.
    // Whoever reads such words line by line must therefore strip the "\n" or "\r" before parsing.
    for (const char* line : {"", "STOP", "stop ", " stop", "stop\n", "sto", "stopp", "pause\r", "help"}) {
        EXPECT_EQ(ParseOutsideCommand(line), std::nullopt) << line;
    }
}

// The expected first line is put together from the build's own version numbers, so a new version
// needs no change here. With 1, 2 and 3 it would be "tapcheck 1.2.3" and a line break; that break
// keeps a longer revision such as 30 from passing as 3.
TEST(CommandLine, VersionTextNamesTheProgramAndTheWholeVersion) {
    const std::string expectedFirst = "tapcheck " + std::to_string(TAPWELL_VERSION_MAJOR) + "." +
                                      std::to_string(TAPWELL_VERSION_MINOR) + "." +
                                      std::to_string(TAPWELL_VERSION_REVISION) + "\n";
    const std::string text = VersionText("tapcheck");
    // substr stops at the end of a shorter text, so a truncated answer fails the comparison
    // instead of throwing.
    EXPECT_EQ(text.substr(0, expectedFirst.size()), expectedFirst);
    // The leading line break ties the words to the start of a later line; what follows them on
    // that line is left open.
    EXPECT_NE(text.find("\nCopyright (C) "), std::string::npos) << text;
    EXPECT_NE(text.find("\nLicense: "), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
}

// The message goes in without the program's name, the form ParseCommandLine gives it in. The name
// is added here twice, before the message and in the command to try, and both lines end with a
// line break.
TEST(CommandLine, ErrorTextIsOneLineAndThePointerToHelp) {
    EXPECT_EQ(CommandLineErrorText("tapwell", "unrecognized option '--x'"),
              "tapwell: unrecognized option '--x'\nTry 'tapwell --help' for more information.\n");
}

}  // namespace
}  // namespace tapwell
