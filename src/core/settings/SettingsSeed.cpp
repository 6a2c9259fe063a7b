/*
 * Gives a data folder its first settings file. SettingsSeedSources lists the candidates in order
 * of preference, and SeedSettingsFile copies the first one it can read, provided the folder holds
 * neither a settings file nor the mark. The mark follows a successful copy, so that a later call
 * can tell a lost file from a new folder.
 */
#include "settings/SettingsSeed.h"

#include <system_error>

#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

constexpr std::string_view kMarkText =
    "Tapwell keeps its data in this folder. While this file is here, a missing\r\n"
    "Settings.ini is reported at start-up rather than replaced by the default settings.\r\n";

std::filesystem::path MarkFor(const std::filesystem::path& settingsFile) {
    return settingsFile.parent_path() / std::string(kDataFolderMarkName);
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    // A dangling link, or a path that cannot be looked at, is not taken for a missing file.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::vector<std::filesystem::path> SettingsSeedSources(const DataFolderInputs& inputs) {
    std::vector<std::filesystem::path> sources;
    const std::filesystem::path& program = inputs.programFolder;
    // A non-empty tapwellHome, a writable program folder, or a data folder that resolves to the
    // program folder itself keeps the neighbouring Settings.ini off the list.
    const bool userFolder = !(inputs.tapwellHome && !inputs.tapwellHome->empty()) && !inputs.programFolderWritable &&
                            ResolveDataFolder(inputs) != program;
    if (userFolder) sources.push_back(program / std::string(keys::kSettingsFileName));
    sources.push_back(program / std::string(kDefaultSettingsName));
    // With the program in /usr/bin this is /usr/share/tapwell/DefaultSettings.ini.
    sources.push_back(program.parent_path() / "share" / "tapwell" / std::string(kDefaultSettingsName));
    return sources;
}

SeedResult SeedSettingsFile(const std::filesystem::path& settingsFile,
                            const std::vector<std::filesystem::path>& sources, std::uintmax_t maxBytes) {
    SeedResult result;
    if (Exists(settingsFile)) return result;
    if (Exists(MarkFor(settingsFile))) {
        result.outcome = SeedOutcome::UsedBefore;
        return result;
    }
    result.outcome = SeedOutcome::NoSource;
    for (const std::filesystem::path& source : sources) {
        const ReadResult read = ReadWholeFile(source, maxBytes);
        // A source that cannot be read in full is passed over; the first good one ends the search,
        // even when writing its copy fails.
        if (read.status != ReadResult::Status::Ok) continue;
        result.source = source;
        result.write = WriteFileAtomically(settingsFile, read.bytes);
        result.outcome = result.write ? SeedOutcome::Seeded : SeedOutcome::Failed;
        // Marking after a failed copy would make the next call answer UsedBefore instead of trying
        // again.
        if (result.write) MarkDataFolderUsed(settingsFile);
        return result;
    }
    return result;
}

void MarkDataFolderUsed(const std::filesystem::path& settingsFile) {
    const std::filesystem::path mark = MarkFor(settingsFile);
    if (Exists(mark)) return;
    (void)WriteFileAtomically(mark, kMarkText);
}

}  // namespace tapwell
