#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/FileIo.h"
#include "settings/ProfileFile.h"

namespace tapwell {

// The settings file, read and written as a whole on every access: there is no
// cache, so a value written is on disk when the call returns and another copy
// of the file (a settings set) can be taken right after.
class SettingsStore {
public:
    explicit SettingsStore(std::filesystem::path file);

    const std::filesystem::path& Path() const { return m_file; }

    // Never fails: a missing or unreadable file, section or key reads as "".
    std::string ReadSetting(std::string_view section, std::string_view key) const;

    // One complete file access. Creates the file, section and key as needed.
    WriteResult WriteSetting(std::string_view section, std::string_view key, std::string_view value);

    // The file as it is now, for several reads from one read of the disk.
    ProfileFile Snapshot() const;

    // A batch: one read, every change of `edit`, one write. If a change made
    // with Set is refused, nothing is written; values set with SetOrSkip that
    // the file cannot hold are left out and listed in the result's `skipped`. A file that exists but cannot be read is
    // not overwritten: its other values would be lost.
    WriteResult Update(const std::function<void(ProfileFile&)>& edit);

private:
    std::filesystem::path m_file;
};

}  // namespace tapwell
