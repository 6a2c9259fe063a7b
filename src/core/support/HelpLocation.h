#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tapwell {

// What decides which help document the program opens; gathered by the window
// layer from the running system.
struct HelpFileInputs {
    std::filesystem::path programFolder;  // the folder that holds the executable
    bool windows = false;                 // Windows always has a viewer for .chm
    std::string pathVariable;             // $PATH, to look for a .chm viewer
};

inline constexpr std::string_view kCompiledHelpName = "Tapwell.chm";
inline constexpr std::string_view kHtmlHelpName = "index.html";
// Programs that open a compiled help file on a Linux desktop.
inline constexpr std::array<std::string_view, 3> kChmViewers = {"xchm", "kchmviewer", "chmsee"};

// True when a folder of the PATH list (":"-separated) holds an executable file
// of that name.
bool FindOnPath(std::string_view name, std::string_view pathVariable);

// Where the help can be, first match wins: "help" beside the executable (a
// portable copy or the build folder), the program folder itself (a Windows
// copy keeps "Tapwell.chm" there), and <prefix>/share/tapwell/help for a copy
// installed in <prefix>/bin.
std::vector<std::filesystem::path> HelpFolders(const std::filesystem::path& programFolder);

// The compiled "Tapwell.chm" where it can be read (on Windows, or with a .chm
// viewer on the PATH), otherwise the HTML version's "index.html"; from the
// first folder that holds it. When neither is found anywhere, the path the
// portable copy would use, so that opening it simply fails.
std::filesystem::path ChooseHelpFile(const HelpFileInputs& inputs);

}  // namespace tapwell
