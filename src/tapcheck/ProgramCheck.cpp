#include "tapcheck/ProgramCheck.h"

#include "tapcheck/RuntimeCheck.h"

namespace tapwell {
namespace {

// Reports one file; true when it is right.
bool CheckFile(ProgramCheckSystem& system, std::FILE* out, const NeededFileText& needed) {
    const std::string name(needed.name);
    const std::optional<FileLook> look = system.Look(needed.file);
    if (!look) {
        std::fprintf(out, "\nFile (%s): Not Found\n", name.c_str());
        return false;
    }
    std::fprintf(out, "\nFile (%s): Found\n", name.c_str());
    std::fputs("\nPlease Wait...\n", out);
    const auto size = static_cast<unsigned long long>(look->size);
    if (look->size > 0 && look->runnable) {
        std::fprintf(out, "\nSize of %s is %llu bytes: Correct\n", name.c_str(), size);
        return true;
    }
    std::fprintf(out, "\nThe size of %s is %llu bytes: Incorrect\n", name.c_str(), size);
    return false;
}

}  // namespace

const ProgramCheckTexts& WindowsProgramCheck() {
    static const ProgramCheckTexts kTexts{
        "\nThis program will check for the files that Tapwell needs: \nTapwell.exe and Dynamic Link Library "
        "(COMCTL32.DLL)\n",
        true,
        {
            {NeededFile::Program, "Tapwell.exe",
             "Please unpack Tapwell.exe again beside tapcheck.exe in order to use Tapwell v1.2"},
            {NeededFile::CommonControls, "COMCTL32.DLL",
             "Please repair the Windows system file COMCTL32.DLL in order to use Tapwell v1.2"},
        }};
    return kTexts;
}

const ProgramCheckTexts& LinuxProgramCheck() {
    // tapwell's libraries are the package manager's to keep; the program file
    // is what a broken or half-copied install loses.
    static const ProgramCheckTexts kTexts{
        "\nThis program will check for the file that Tapwell needs: \nthe program (tapwell)\n",
        false,
        {
            {NeededFile::Program, "tapwell",
             "Please install the tapwell package again, which puts tapwell beside tapcheck, in order to use "
             "Tapwell v1.2"},
        }};
    return kTexts;
}

std::string_view NeededFileName(const ProgramCheckTexts& texts, NeededFile file) {
    for (const NeededFileText& needed : texts.files) {
        if (needed.file == file) return needed.name;
    }
    return {};
}

int RunProgramCheck(ProgramCheckSystem& system, const ProgramCheckTexts& texts, std::FILE* out) {
    std::fputs(std::string(texts.start).c_str(), out);
    std::fprintf(out, "\nProgram folder %s\n", EscapeForTerminal(system.ProgramFolder()).c_str());
    if (texts.showsSystemDirectory) {
        std::fprintf(out, "\nSystem directory %s\n", EscapeForTerminal(system.SystemDirectory()).c_str());
    }
    std::fflush(out);
    for (const NeededFileText& needed : texts.files) {
        if (CheckFile(system, out, needed)) continue;
        const std::string advice(needed.advice);
        std::fprintf(out, "\n%s\n", advice.c_str());
        std::fflush(out);  // on screen before the box
        system.Tell(kQuestionTitle, advice);
        return kCheckFailedStatus;
    }
    // Which desktop and input backend it will use, before it starts.
    const std::string report = system.DesktopReport();
    std::size_t from = 0;
    while (from < report.size()) {
        std::size_t end = report.find('\n', from);
        if (end == std::string::npos) end = report.size();
        std::fprintf(out, "\n%s\n", EscapeForTerminal(std::string_view(report).substr(from, end - from)).c_str());
        from = end + 1;
    }
    std::fflush(out);
    return system.StartTapwell();
}

}  // namespace tapwell
