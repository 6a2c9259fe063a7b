#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tapwell {

// What decides where Tapwell keeps its data; gathered by the platform layer.
struct DataFolderInputs {
    std::filesystem::path programFolder;  // the folder that holds the executable
    bool programFolderWritable = true;
    std::optional<std::string> tapwellHome;    // $TAPWELL_HOME
    std::optional<std::string> xdgConfigHome;  // $XDG_CONFIG_HOME
    std::optional<std::string> home;           // $HOME
};

// The data folder: $TAPWELL_HOME when set; else the program folder (a portable
// copy keeps its data beside itself); else, for an installed program whose folder
// is not writable, $XDG_CONFIG_HOME/tapwell (default ~/.config/tapwell).
std::filesystem::path ResolveDataFolder(const DataFolderInputs& inputs);

// A file of the data folder: the folder, the platform's separator and the name.
// Names are written as the program stores them ("\Settings.ini" means this).
std::filesystem::path DataFile(const std::filesystem::path& folder, std::string_view name);

}  // namespace tapwell
