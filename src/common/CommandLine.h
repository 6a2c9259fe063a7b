#pragma once

// The command line of tapwell and tapcheck, GNU style. Header-only and
// standard library only, so that tapcheck, which links nothing of Tapwell's,
// reads its options by the same rules.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Version.h"

namespace tapwell {

// What the command line asks for.
enum class CommandLineRequest {
    Run,      // start as usual
    Help,     // print the help and exit 0
    Version,  // print the version and exit 0
    Error,    // print `error` and the pointer to --help, and exit 2
};

inline constexpr int kCommandLineErrorStatus = 2;

struct CommandLine {
    CommandLineRequest request = CommandLineRequest::Run;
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

}  // namespace command_line_detail

// Reads the arguments after the program's name. --help and --version win
// over everything after them, as with the GNU tools; the first error ends the
// reading. After "--" nothing more is ours.
inline CommandLine ParseCommandLine(const std::vector<std::string>& args, const CommandLineRules& rules) {
    using command_line_detail::Fail;
    CommandLine line;
    bool optionsEnded = false;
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
