/*
 * Chooses the data folder by trying candidates in a fixed order, and joins stored file names to
 * it, going by the gathered inputs alone without asking the disk or the environment.
 */
#include "common/DataPaths.h"

namespace tapwell {

std::filesystem::path ResolveDataFolder(const DataFolderInputs& inputs) {
    if (inputs.tapwellHome && !inputs.tapwellHome->empty()) return *inputs.tapwellHome;
    if (inputs.programFolderWritable) return inputs.programFolder;
    // XDG: a relative $XDG_CONFIG_HOME is invalid and must be ignored.
    if (inputs.xdgConfigHome && !inputs.xdgConfigHome->empty() &&
        std::filesystem::path(*inputs.xdgConfigHome).is_absolute()) {
        return std::filesystem::path(*inputs.xdgConfigHome) / "tapwell";
    }
    if (inputs.home && !inputs.home->empty()) {
        return std::filesystem::path(*inputs.home) / ".config" / "tapwell";
    }
    return inputs.programFolder;
}

// Leading separators are stripped because joining a name such as "/Settings.ini" as it stands
// would discard the folder.
std::filesystem::path DataFile(const std::filesystem::path& folder, std::string_view name) {
    while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.remove_prefix(1);
    return folder / std::filesystem::path(std::string(name));
}

}  // namespace tapwell
