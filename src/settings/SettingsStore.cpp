#include "settings/SettingsStore.h"

#include <stdexcept>

namespace tapwell {

SettingsStore::SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {}

ProfileFile SettingsStore::Snapshot() const {
    ReadResult read = ReadWholeFile(m_file);
    if (read.status != ReadResult::Status::Ok) return {};
    return ProfileFile::FromOwnedBytes(std::move(read.bytes));
}

std::string SettingsStore::ReadSetting(std::string_view section, std::string_view key) const {
    return Snapshot().Read(section, key);
}

WriteResult SettingsStore::WriteSetting(std::string_view section, std::string_view key,
                                        std::string_view value) {
    return Update([&](ProfileFile& file) { file.Set(section, key, value); });
}

WriteResult SettingsStore::Update(const std::function<void(ProfileFile&)>& edit) {
    ReadResult read = ReadWholeFile(m_file);
    if (read.status == ReadResult::Status::Failed) {
        return WriteResult::Failure(m_file, "the file could not be read (" + read.reason + ")");
    }
    ProfileFile file = read.status == ReadResult::Status::Ok ? ProfileFile::FromOwnedBytes(std::move(read.bytes))
                                                             : ProfileFile();
    try {
        edit(file);
    } catch (const std::invalid_argument&) {
        return WriteResult::Failure(m_file, "a value holds a line break or a name is not valid");
    }
    WriteResult result = WriteFileAtomically(m_file, file.ToBytes());
    if (result) result.skipped = file.Skipped();
    return result;
}

}  // namespace tapwell
