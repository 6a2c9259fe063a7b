#include "common/CommandLine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tapwell {
namespace {

constexpr std::array kToolkitOptions = {ForeignOption{"platform", true}, ForeignOption{"style", true},
                                        ForeignOption{"reverse", false}};
// tapwell: single-dash options and a few two-dash ones belong to the toolkit.
const CommandLineRules kGuiRules{true, kToolkitOptions};
// tapcheck: every option is its own.
const CommandLineRules kConsoleRules{};

using R = CommandLineRequest;
using Args = std::vector<std::string>;

struct Case {
    const char* what;
    const CommandLineRules* rules;
    Args args;
    R request;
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
        SCOPED_TRACE(c.what);
        const CommandLine line = ParseCommandLine(c.args, *c.rules);
        EXPECT_EQ(line.request, c.request);
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.passedOn, c.request == R::Run ? c.passedOn : Args{});
    }
}

TEST(CommandLine, VersionTextNamesTheProgramAndTheWholeVersion) {
    const std::string expectedFirst = "tapcheck " + std::to_string(TAPWELL_VERSION_MAJOR) + "." +
                                      std::to_string(TAPWELL_VERSION_MINOR) + "." +
                                      std::to_string(TAPWELL_VERSION_REVISION) + "\n";
    const std::string text = VersionText("tapcheck");
    EXPECT_EQ(text.substr(0, expectedFirst.size()), expectedFirst);
    EXPECT_NE(text.find("\nCopyright (C) "), std::string::npos) << text;
    EXPECT_NE(text.find("\nLicense: "), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
}

TEST(CommandLine, ErrorTextIsOneLineAndThePointerToHelp) {
    EXPECT_EQ(CommandLineErrorText("tapwell", "unrecognized option '--x'"),
              "tapwell: unrecognized option '--x'\nTry 'tapwell --help' for more information.\n");
}

}  // namespace
}  // namespace tapwell
