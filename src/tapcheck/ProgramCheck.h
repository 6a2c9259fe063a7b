#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tapwell {

// What the Windows program Tapwell.exe needs and tapcheck checks there: the
// program beside tapcheck, and the system's common controls, which draw its
// buttons and boxes. It needs no runtime to be downloaded, so a failure
// offers no download but says what to do.
enum class NeededFile { Program, CommonControls };

inline constexpr std::string_view kProgramFileName = "Tapwell.exe";
inline constexpr std::string_view kCommonControlsFileName = "COMCTL32.DLL";

// What looking at a needed file found: its size and whether it starts as a
// Windows program does ("MZ"). Nothing when it cannot be opened.
struct FileLook {
    std::uint64_t size = 0;
    bool windowsProgram = false;
};

// What the program check needs of the system, so that it can be tested with a fake.
class ProgramCheckSystem {
public:
    virtual ~ProgramCheckSystem() = default;

    // The folders, as they are shown: tapcheck's own, and the system directory.
    virtual std::string ProgramFolder() = 0;
    virtual std::string SystemDirectory() = 0;
    // Opens and reads the needed file; nothing when it cannot be opened.
    virtual std::optional<FileLook> Look(NeededFile file) = 0;
    // A box with an OK button and the given title: a console started from the
    // desktop closes when tapcheck ends, and the user must still read why.
    virtual void Tell(const std::string& title, const std::string& text) = 0;
    // Starts Tapwell.exe from tapcheck's folder, without waiting for it: above
    // 32 when it was started, the reason as a value of 32 or less when not.
    virtual int StartTapwell() = 0;
};

// The file's name in the texts.
std::string_view NeededFileName(NeededFile file);
// What the user is to do when the file is missing or not right.
std::string NeededFileAdvice(NeededFile file);

// The check: writes its texts to `out` in the runtime check's manner ("File
// (Tapwell.exe): Found", "Size of ... bytes: Correct"), the program first,
// then the common controls. A file is right when it is a Windows program (not
// empty, starting "MZ"). When both are, starts Tapwell and returns the start's
// result; otherwise says what to do, in the text and in a box, and returns 1.
int RunProgramCheck(ProgramCheckSystem& system, std::FILE* out);

}  // namespace tapwell
