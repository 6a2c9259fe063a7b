// tapcheck: checks the runtime that Tapwell needs, then starts Tapwell.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "tapcheck/CheckerSystem.h"
#include "tapcheck/RuntimeCheck.h"

namespace {

// The variable names, the folder and the host are typed out here instead of being built from the
// constants in the headers, so a change to one of those constants has to be repeated in this text.
constexpr const char* kHelpText =
    "Usage: tapcheck [OPTION]\n"
    "Check that the runtime file MSVBVM60.DLL is in the system directory with the\n"
    "right size, then start Tapwell; otherwise offer to download the runtime.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Environment:\n"
    "  TAPCHECK_SYSTEM_DIR     the system directory to look in (Linux; default\n"
    "                          /usr/lib)\n"
    "  TAPCHECK_DOWNLOAD_HOST  the host the runtime is downloaded from (default\n"
    "                          download.tapwell.example)\n"
    "\n"
    "Exit status: 1 when the runtime is missing or has the wrong size; otherwise\n"
    "the result of starting Tapwell: above 32 when it was started, else the\n"
    "shell's error (2: not found). A wrong option exits with 2.\n";

}  // namespace

int main(int argc, char** argv) {
    const tapwell::CommandLine commandLine =
        tapwell::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), tapwell::CommandLineRules{});
    // Help, version and error requests return before the system object is made, so they ask
    // nothing and start nothing. Play and Run just leave the switch and go on to the check.
    switch (commandLine.request) {
        case tapwell::CommandLineRequest::Help: std::fputs(kHelpText, stdout); return 0;
        case tapwell::CommandLineRequest::Version:
            std::fputs(tapwell::VersionText("tapcheck").c_str(), stdout);
            return 0;
        case tapwell::CommandLineRequest::Error:
            std::fputs(tapwell::CommandLineErrorText("tapcheck", commandLine.error).c_str(), stderr);
            return tapwell::kCommandLineErrorStatus;
        case tapwell::CommandLineRequest::Play:  // not among the checker's options
        case tapwell::CommandLineRequest::Run: break;
    }
    auto system = tapwell::CreateCheckerSystem();
    // getenv gives null for an unset variable. DownloadHost takes that null, or a value that is no
    // host name, and answers with the default host.
    const std::string address =
        tapwell::DownloadAddress(tapwell::DownloadHost(std::getenv(tapwell::kDownloadHostVariable)));
    // A missing or wrong-sized runtime gives 1 here even when the user agrees to the download.
    return tapwell::RunCheck(*system, stdout, address);
}
