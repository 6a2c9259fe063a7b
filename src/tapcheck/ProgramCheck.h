#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tapwell {

// What Tapwell needs and tapcheck checks: the program beside tapcheck and, on
// Windows, the system's common controls, which draw its buttons and boxes.
// Tapwell needs no runtime to be downloaded, so a failure offers no download
// but says what to do.
enum class NeededFile { Program, CommonControls };

// One file as the check reports it.
struct NeededFileText {
    NeededFile file;
    std::string_view name;    // in the texts, e.g. "Tapwell.exe"
    std::string_view advice;  // what the user is to do when it is missing or not right
};

// What one platform's check says and looks at, in this order.
struct ProgramCheckTexts {
    std::string_view start;             // the opening text
    bool showsSystemDirectory = false;  // a file of the system is among them
    std::vector<NeededFileText> files;
};

// The check of Tapwell.exe on Windows and of tapwell on Linux.
const ProgramCheckTexts& WindowsProgramCheck();
const ProgramCheckTexts& LinuxProgramCheck();
// The name `texts` gives the file; empty when it does not check that file.
std::string_view NeededFileName(const ProgramCheckTexts& texts, NeededFile file);

// What looking at a needed file found: its size and whether it is a program
// this system runs (Windows: it starts "MZ"; Linux: an ELF file the user may
// execute). Nothing when it cannot be opened or is no regular file.
struct FileLook {
    std::uint64_t size = 0;
    bool runnable = false;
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
    // Shows the text with the given title and waits for OK (Windows: a box;
    // Linux: the terminal, when there is one): a console started from the
    // desktop closes when tapcheck ends, and the user must still read why.
    virtual void Tell(const std::string& title, const std::string& text) = 0;
    // Starts Tapwell from tapcheck's folder, without waiting for it: above 32
    // when it was started, the reason as a value of 32 or less when not.
    virtual int StartTapwell() = 0;
    // What the checked Tapwell says of the desktop it would work on (the
    // session, the input backend and what it cannot do), line by line; empty
    // where the platform has one desktop only or Tapwell said nothing.
    virtual std::string DesktopReport() { return {}; }
};

// The check: writes its texts to `out` in the runtime check's manner ("File
// (Tapwell.exe): Found", "Size of ... bytes: Correct"), file by file in the
// order of `texts`. A file is right when it is not empty and runnable. When
// all are, shows the desktop report, starts Tapwell and returns the start's
// result; otherwise says what to do, in the text and through Tell, and returns 1.
int RunProgramCheck(ProgramCheckSystem& system, const ProgramCheckTexts& texts, std::FILE* out);

}  // namespace tapwell
