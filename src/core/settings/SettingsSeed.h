#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "common/DataPaths.h"
#include "common/FileIo.h"

namespace tapwell {

// The settings a new user starts with (the design values, and "FirstRun" = "0"
// so that the first start greets and offers the tutorial), as the packages ship
// them: beside the program in the Windows zip, in <prefix>/share/tapwell for an
// installed copy. Not named Settings.ini, so that unpacking a new version over
// an old folder cannot replace the user's own settings.
inline constexpr std::string_view kDefaultSettingsName = "DefaultSettings.ini";

// Left in a data folder once it has held a settings file. Without it, a data
// folder with no settings file is new and takes the default settings; with it,
// the file went missing later, and the user is told so.
inline constexpr std::string_view kDataFolderMarkName = ".tapwell-data";

// Where a new data folder takes its first settings file from, first readable
// wins: the Settings.ini beside the program when the data folder is the user's
// own because the program folder cannot be written (an installed or read-only
// copy keeps the settings it came with); then the default settings, beside the
// program or in ../share/tapwell from it.
std::vector<std::filesystem::path> SettingsSeedSources(const DataFolderInputs& inputs);

enum class SeedOutcome {
    HasFile,     // the data folder has a settings file (or something by that name)
    UsedBefore,  // no file, but the folder held one before: it went missing
    NoSource,    // a new folder, but no source could be read
    Seeded,      // a new folder: the file was copied from `source`
    Failed,      // a new folder, but the copy could not be written (`write` says why)
};

struct SeedResult {
    SeedOutcome outcome = SeedOutcome::HasFile;
    std::filesystem::path source;
    WriteResult write;
};

// Gives a new data folder its settings file: when `settingsFile` does not exist
// and its folder has no mark, the first source that can be read (and is no
// larger than `maxBytes`) is copied to it, and the folder is marked.
SeedResult SeedSettingsFile(const std::filesystem::path& settingsFile,
                            const std::vector<std::filesystem::path>& sources, std::uintmax_t maxBytes);

// Marks the settings file's folder as one that has held a settings file. A
// folder that cannot be written stays unmarked; nothing is reported.
void MarkDataFolderUsed(const std::filesystem::path& settingsFile);

}  // namespace tapwell
