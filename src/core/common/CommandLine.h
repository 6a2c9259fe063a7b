#pragma once

// The command line of tapwell and tapcheck, GNU style. Header-only and
// standard library only, so that tapcheck, which links nothing of Tapwell's,
// reads its options by the same rules.

#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/OutsideCommand.h"
#include "common/Version.h"

namespace tapwell {

// What the command line asks for.
enum class CommandLineRequest {
    Run,      // start as usual
    Help,     // print the help and exit 0
    Version,  // print the version and exit 0
    Play,     // play the stored table or job without a window (`play` says how)
    Command,  // send `command` to the running program and exit (--stop, --pause, --capture)
    Backend,  // print the session and the input backend it gives, and exit (--backend)
    Error,    // print `error` and the pointer to --help, and exit 2
};

inline constexpr int kCommandLineErrorStatus = 2;

// tapwell --play: what to play and how.
struct PlayRequest {
    std::string settings;           // the settings file; empty: the program's own
    bool single = false;            // the single-click job instead of the table
    std::optional<int> loops;       // how many times in all; none: once, or LOOP's way
    std::string report;             // a CSV file for the actions; empty: none
    bool dryRun = false;            // the schedule in virtual time, nothing clicked
    std::optional<int> maxActions;  // the run ends after this many actions; none: a dry run's default
};

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::Run;
    PlayRequest play;                   // when request is Play
    OutsideCommand command{};           // when request is Command
    std::string error;                  // one line without the program's name, when request is Error
    std::vector<std::string> passedOn;  // the arguments that are not ours, in their order
};

// An option that belongs to someone else (the GUI toolkit), which may also be
// written with two dashes. One that takes a value takes the next argument.
struct ForeignOption {
    std::string_view name;  // without dashes
    bool takesValue = false;
};

// How a program reads its command line.
struct CommandLineRules {
    // Arguments starting with a single dash go to `passedOn` unexamined (the
    // toolkit's own options); otherwise such an argument is an error.
    bool passOnSingleDash = false;
    // Options accepted with two dashes too, passed on as they are.
    std::span<const ForeignOption> foreign;
    // --play and its options (tapwell's, not tapcheck's).
    bool playOptions = false;
    // --stop, --pause and --capture, which reach the running program, and
    // --backend, which tells what the desktop gives it.
    bool commandOptions = false;
};

namespace command_line_detail {

inline const ForeignOption* FindForeign(std::span<const ForeignOption> foreign, std::string_view name) {
    for (const ForeignOption& option : foreign) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

inline CommandLine Fail(std::string message) {
    CommandLine line;
    line.request = CommandLineRequest::Error;
    line.error = std::move(message);
    return line;
}

// A count of 1 or more in plain decimal digits.
inline std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || text[0] == '-' || text[0] == '+' || value < 1) {
        return std::nullopt;
    }
    return value;
}

// Reads one of the play options at args[i]; false when `name` is none of
// them. `failure` is set for a wrong use, and i moves past a separate value.
inline bool ReadPlayOption(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                           std::optional<std::string_view> inlineValue, PlayRequest& play, bool& playSeen,
                           std::string& lastPlayOption, std::string& failure) {
    const std::string option = "--" + std::string(name);
    const bool flag = name == "play" || name == "single" || name == "dry-run";
    const bool valued = name == "settings" || name == "loops" || name == "report" || name == "max-actions";
    if (!flag && !valued) return false;
    if (flag) {
        if (inlineValue) {
            failure = "option '" + option + "' doesn't allow an argument";
            return true;
        }
        if (name == "play") playSeen = true;
        if (name == "single") play.single = true;
        if (name == "dry-run") play.dryRun = true;
        if (name != "play") lastPlayOption = option;
        return true;
    }
    std::string value;
    if (inlineValue) {
        value = std::string(*inlineValue);
    } else if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        failure = "option '" + option + "' requires an argument";
        return true;
    }
    lastPlayOption = option;
    if (name == "loops") {
        play.loops = ParseCount(value);
        if (!play.loops) failure = "option '--loops' needs a whole number of 1 or more, not '" + value + "'";
        return true;
    }
    if (name == "max-actions") {
        play.maxActions = ParseCount(value);
        if (!play.maxActions) failure = "option '--max-actions' needs a whole number of 1 or more, not '" + value + "'";
        return true;
    }
    if (value.empty()) {
        failure = "option '" + option + "' needs a file name";
        return true;
    }
    (name == "settings" ? play.settings : play.report) = value;
    return true;
}

}  // namespace command_line_detail

// Reads the arguments after the program's name. --help and --version win
// over everything after them, as with the GNU tools; the first error ends the
// reading. After "--" nothing more is ours.
inline CommandLine ParseCommandLine(const std::vector<std::string>& args, const CommandLineRules& rules) {
    using command_line_detail::Fail;
    CommandLine line;
    bool optionsEnded = false;
    bool playSeen = false;
    std::string lastPlayOption;  // the last play option other than --play itself
    std::optional<OutsideCommand> command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.passedOn.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            line.passedOn.push_back(arg);
            continue;
        }
        const bool twoDashes = arg[1] == '-';
        const std::string_view body = std::string_view(arg).substr(twoDashes ? 2 : 1);
        const std::size_t equals = body.find('=');
        const std::string_view name = body.substr(0, equals);
        if (twoDashes && (name == "help" || name == "version")) {
            if (equals != std::string_view::npos) {
                return Fail("option '--" + std::string(name) + "' doesn't allow an argument");
            }
            line.request = name == "help" ? CommandLineRequest::Help : CommandLineRequest::Version;
            line.passedOn.clear();
            return line;
        }
        if (twoDashes && rules.commandOptions && name == "backend") {
            // Like --help: it asks about the desktop and runs nothing.
            if (equals != std::string_view::npos) return Fail("option '--backend' doesn't allow an argument");
            line.request = CommandLineRequest::Backend;
            line.passedOn.clear();
            return line;
        }
        if (twoDashes && rules.commandOptions) {
            if (const std::optional<OutsideCommand> named = ParseOutsideCommand(name)) {
                const std::string option = "--" + std::string(name);
                if (equals != std::string_view::npos) return Fail("option '" + option + "' doesn't allow an argument");
                if (command && *command != *named) {
                    return Fail("only one of --stop, --pause and --capture at a time, not '" + option + "' too");
                }
                command = named;
                continue;
            }
        }
        if (twoDashes && rules.playOptions) {
            std::optional<std::string_view> inlineValue;
            if (equals != std::string_view::npos) inlineValue = body.substr(equals + 1);
            std::string failure;
            if (command_line_detail::ReadPlayOption(args, i, name, inlineValue, line.play, playSeen, lastPlayOption,
                                                    failure)) {
                if (!failure.empty()) return Fail(failure);
                continue;
            }
        }
        const ForeignOption* foreign = command_line_detail::FindForeign(rules.foreign, name);
        if (foreign || (!twoDashes && rules.passOnSingleDash)) {
            line.passedOn.push_back(arg);
            // Its value is the toolkit's even when it looks like an option.
            if (foreign && foreign->takesValue && equals == std::string_view::npos && i + 1 < args.size()) {
                line.passedOn.push_back(args[++i]);
            }
            continue;
        }
        return Fail("unrecognized option '" + arg + "'");
    }
    if (command) {
        const std::string option = "--" + std::string(OutsideCommandWord(*command));
        if (playSeen || !lastPlayOption.empty()) {
            return Fail(option + " cannot be used with " + (playSeen ? std::string("--play") : lastPlayOption));
        }
        // It talks to the program that runs; the toolkit's options and plain words mean nothing to it.
        if (!line.passedOn.empty() && line.passedOn.front() != "--") {
            return Fail(option + " takes no argument '" + line.passedOn.front() + "'");
        }
        line.request = CommandLineRequest::Command;
        line.command = *command;
        line.passedOn.clear();
        return line;
    }
    if (!playSeen) {
        if (!lastPlayOption.empty()) return Fail("option '" + lastPlayOption + "' works only with --play");
        return line;
    }
    // The player has no window: the toolkit's options and plain words mean nothing to it.
    if (!line.passedOn.empty() && line.passedOn.front() != "--") {
        return Fail("--play takes no argument '" + line.passedOn.front() + "'");
    }
    line.request = CommandLineRequest::Play;
    return line;
}

// "tapwell 1.2.99" and the copyright and licence lines, as --version prints them.
inline std::string VersionText(std::string_view program) {
    return std::string(program) + " " + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision) + "\n" + kCopyrightLine + "\n" + kLicenceLine + "\n";
}

// The two lines a command-line error prints on the error output.
inline std::string CommandLineErrorText(std::string_view program, std::string_view error) {
    return std::string(program) + ": " + std::string(error) + "\nTry '" + std::string(program) +
           " --help' for more information.\n";
}

}  // namespace tapwell
