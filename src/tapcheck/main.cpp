// tapcheck: checks what Tapwell needs, then starts Tapwell.
#include <cstdio>
#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "common/TerminalText.h"
#include "tapcheck/PlatformCheck.h"

int main(int argc, char** argv) {
    const tapwell::CommandLine commandLine =
        tapwell::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), tapwell::CommandLineRules{});
    switch (commandLine.request) {
        case tapwell::CommandLineRequest::Help: std::fputs(tapwell::PlatformHelpText(), stdout); return 0;
        case tapwell::CommandLineRequest::Version:
            std::fputs(tapwell::VersionText("tapcheck").c_str(), stdout);
            return 0;
        case tapwell::CommandLineRequest::Error:
            std::fputs(tapwell::CommandLineErrorText("tapcheck", tapwell::ShownOnTerminal(commandLine.error)).c_str(),
                       stderr);
            return tapwell::kCommandLineErrorStatus;
        case tapwell::CommandLineRequest::Play:     // not among the checker's options
        case tapwell::CommandLineRequest::Command:  // nor these
        case tapwell::CommandLineRequest::Backend:
        case tapwell::CommandLineRequest::Run: break;
    }
    return tapwell::RunPlatformCheck(stdout);
}
