#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/FileIo.h"
#include "settings/ProfileFile.h"

namespace tapwell {

// What reading the settings file found.
struct SettingsRead {
    enum class Status {
        Missing,     // no file: a first start
        Read,        // the file, with settings in it (or an empty file)
        Unreadable,  // there, but it cannot be read (access rights, an error): never saved over
        TooLarge,    // far larger than this program writes, or no memory to read it: never saved over
        NoSettings,  // read, but not one section in it: kept as Settings.ini.bak before the first save
    };
    Status status = Status::Missing;
    // What was read; empty unless the status is Read.
    std::shared_ptr<const ProfileFile> file;
    std::string reason;       // Unreadable, TooLarge: why
    std::uintmax_t size = 0;  // bytes on disk
};

// The settings file, read and written as a whole on every access: a value
// written is on disk when the call returns and another copy of the file (a
// settings set) can be taken right after. Reads check the file on disk each
// time; when its bytes are the ones parsed last, that parse serves again, so
// start-up and later reads parse a file once however many values they take.
// Why a settings file of `size` bytes (unknown: nullopt) is not read, when
// `limit` is the largest read: "it is 65 MB, far larger than any settings file
// this program writes".
std::string TooLargeReason(std::optional<std::uintmax_t> size, std::uintmax_t limit);

class SettingsStore {
public:
    // Far beyond any file this program writes (a table of 32768 rows with long
    // texts stays well under it); a larger one is not read and not saved over.
    // It bounds writes too: a read file can grow when it is written again (a
    // Windows-1252 file up to three times as UTF-8), and settings that would
    // not be read back are not written.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{64} * 1024 * 1024;

    explicit SettingsStore(std::filesystem::path file, std::uintmax_t maxFileBytes = kMaxFileBytes);

    const std::filesystem::path& Path() const { return m_file; }
    // The largest file read, and written.
    std::uintmax_t MaxFileBytes() const { return m_maxFileBytes; }
    // Where a file without settings is kept before it is first saved over: the
    // first name not taken of Settings.ini.bak, Settings.ini.1.bak,
    // Settings.ini.2.bak ..., so that earlier copies stay. Empty when all are taken.
    std::filesystem::path BackupPath() const;

    // The file and what was found, for start-up to tell the user.
    SettingsRead Read() const;

    // Never fails: a missing, unreadable or unusable file, section or key reads as "".
    std::string ReadSetting(std::string_view section, std::string_view key) const;

    // One complete file access. Creates the file, section and key as needed.
    WriteResult WriteSetting(std::string_view section, std::string_view key, std::string_view value);

    // The file as it is now, for several reads from one read of the disk.
    std::shared_ptr<const ProfileFile> Current() const;
    ProfileFile Snapshot() const { return *Current(); }

    // A batch: one read, every change of `edit`, one write. If a change made
    // with Set is refused, nothing is written; values set with SetOrSkip that
    // the file cannot hold are left out and listed in the result's `skipped`.
    // A file that exists but cannot be read, or is too large, is not
    // overwritten: its other values would be lost. A file without settings is
    // copied to BackupPath() first and then replaced by a clean one. Settings
    // that would make a file larger than MaxFileBytes() are not written: the
    // file stays as it was, one the next start reads.
    WriteResult Update(const std::function<void(ProfileFile&)>& edit);

    // How often the file has been parsed: reads that found it unchanged do not count.
    std::uint64_t ParseCount() const { return m_parses; }

private:
    SettingsRead ReadFromDisk() const;

    std::filesystem::path m_file;
    std::uintmax_t m_maxFileBytes;
    // The last parse and a digest of the bytes it came from.
    mutable std::shared_ptr<const ProfileFile> m_parsed;
    mutable std::uint64_t m_parsedDigest = 0;
    mutable std::uintmax_t m_parsedSize = 0;
    mutable bool m_parsedUsable = false;  // it has settings, or is empty
    mutable std::uint64_t m_parses = 0;
};

}  // namespace tapwell
