#include "tapcheck/ProgramCheck.h"

#include "tapcheck/RuntimeCheck.h"

namespace tapwell {
namespace {

// Reports one file; true when it is right.
bool CheckFile(ProgramCheckSystem& system, std::FILE* out, NeededFile needed) {
    const std::string name(NeededFileName(needed));
    const std::optional<FileLook> look = system.Look(needed);
    if (!look) {
        std::fprintf(out, "\nFile (%s): Not Found\n", name.c_str());
        return false;
    }
    std::fprintf(out, "\nFile (%s): Found\n", name.c_str());
    std::fputs("\nPlease Wait...\n", out);
    const auto size = static_cast<unsigned long long>(look->size);
    if (look->size > 0 && look->windowsProgram) {
        std::fprintf(out, "\nSize of %s is %llu bytes: Correct\n", name.c_str(), size);
        return true;
    }
    std::fprintf(out, "\nThe size of %s is %llu bytes: Incorrect\n", name.c_str(), size);
    return false;
}

}  // namespace

std::string_view NeededFileName(NeededFile file) {
    return file == NeededFile::Program ? kProgramFileName : kCommonControlsFileName;
}

std::string NeededFileAdvice(NeededFile file) {
    if (file == NeededFile::Program) {
        return "Please unpack Tapwell.exe again beside tapcheck.exe in order to use Tapwell v1.2";
    }
    return "Please repair the Windows system file COMCTL32.DLL in order to use Tapwell v1.2";
}

int RunProgramCheck(ProgramCheckSystem& system, std::FILE* out) {
    std::fputs(
        "\nThis program will check for the files that Tapwell needs: \nTapwell.exe and Dynamic Link Library "
        "(COMCTL32.DLL)\n",
        out);
    std::fprintf(out, "\nProgram folder %s\n", EscapeForTerminal(system.ProgramFolder()).c_str());
    std::fprintf(out, "\nSystem directory %s\n", EscapeForTerminal(system.SystemDirectory()).c_str());
    std::fflush(out);
    for (const NeededFile needed : {NeededFile::Program, NeededFile::CommonControls}) {
        if (CheckFile(system, out, needed)) continue;
        const std::string advice = NeededFileAdvice(needed);
        std::fprintf(out, "\n%s\n", advice.c_str());
        std::fflush(out);  // on screen before the box
        system.Tell(kQuestionTitle, advice);
        return kCheckFailedStatus;
    }
    std::fflush(out);
    return system.StartTapwell();
}

}  // namespace tapwell
