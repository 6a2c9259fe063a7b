/*
 * Works out which help document to open, asking the disk only whether candidate files exist and
 * whether a viewer can be run. ChooseHelpFile first settles which names are worth trying, using
 * FindOnPath to look for a .chm viewer, then tries each name in the folders HelpFolders lists. A
 * disk error during a test counts as "not there", so the search moves on to the next candidate.
 */
#include "support/HelpLocation.h"

namespace tapwell {
namespace {

bool IsExecutableFile(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // A folder usually carries execute bits too, so the regular-file test is what keeps one named
    // like a viewer from counting. status() follows symbolic links, so a linked viewer does count.
    if (error || !std::filesystem::is_regular_file(status)) return false;
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

}  // namespace

bool FindOnPath(std::string_view name, std::string_view pathVariable) {
    if (name.empty() || name.find('/') != std::string_view::npos) return false;
    while (true) {
        const size_t colon = pathVariable.find(':');
        // Without a colon, substr takes the whole rest, so the last entry is still tested before
        // the loop ends.
        const std::string_view folder = pathVariable.substr(0, colon);
        // An empty entry means the current folder; a viewer found there is not
        // one the user installed, so it does not count.
        if (!folder.empty() && IsExecutableFile(std::filesystem::path(folder) / std::string(name))) return true;
        if (colon == std::string_view::npos) return false;
        pathVariable.remove_prefix(colon + 1);
    }
}

std::vector<std::filesystem::path> HelpFolders(const std::filesystem::path& programFolder) {
    return {programFolder / "help", programFolder, programFolder.parent_path() / "share" / "tapwell" / "help"};
}

std::filesystem::path ChooseHelpFile(const HelpFileInputs& inputs) {
    bool chmReadable = inputs.windows;
    for (std::string_view viewer : kChmViewers) {
        chmReadable = chmReadable || FindOnPath(viewer, inputs.pathVariable);
    }
    std::vector<std::string_view> names;
    if (chmReadable) names.push_back(kCompiledHelpName);
    names.push_back(kHtmlHelpName);

    const std::vector<std::filesystem::path> folders = HelpFolders(inputs.programFolder);
    // The name is the outer loop: a "Tapwell.chm" in the last folder wins over an "index.html" in
    // the first.
    for (std::string_view name : names) {
        for (const std::filesystem::path& folder : folders) {
            const std::filesystem::path file = folder / std::string(name);
            if (Exists(file)) return file;
        }
    }
    // names is never empty, as the HTML name is added unconditionally. With a .chm reader and no
    // file found, this gives "help/Tapwell.chm" under the program folder.
    return folders.front() / std::string(names.front());
}

}  // namespace tapwell
