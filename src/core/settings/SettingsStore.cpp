/*
 * Reads and saves the settings file as a whole, keeping the last parse in memory. Every access
 * goes through ReadFromDisk, which loads the bytes and parses them again only when their digest or
 * size differs from the cached parse. Update edits a copy of what was read, writes it out and then
 * makes that copy the cached parse. Const reads replace the cached members without a lock, so
 * calls on one store must not overlap between threads.
 */
#include "settings/SettingsStore.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

namespace tapwell {
namespace {

// Tells a changed file from the one parsed last (together with its size).
std::uint64_t Digest(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// True for no bytes at all, too, since the search then finds nothing.
bool OnlyBlanks(std::string_view bytes) { return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Rounds to the nearest megabyte: 1,572,864 bytes (one and a half) reads "2 MB", and 500,000 bytes
// reads "0 MB".
std::string Megabytes(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMegabyte = std::uintmax_t{1024} * 1024;
    return std::to_string((bytes + kMegabyte / 2) / kMegabyte) + " MB";
}

// One shared empty file stands in wherever nothing usable was read, so SettingsRead::file is never
// null and Current() can be dereferenced unchecked.
const std::shared_ptr<const ProfileFile>& EmptyFile() {
    static const std::shared_ptr<const ProfileFile> kEmpty = std::make_shared<const ProfileFile>();
    return kEmpty;
}

// Backups beyond this many are not made: the user is told instead.
constexpr int kMaxBackups = 1000;

}  // namespace

std::string TooLargeReason(std::optional<std::uintmax_t> size, std::uintmax_t limit) {
    const std::string what = size ? "it is " + Megabytes(*size) : "it is larger than " + Megabytes(limit);
    return what + ", far larger than any settings file this program writes";
}

SettingsStore::SettingsStore(std::filesystem::path file, std::uintmax_t maxFileBytes)
    : m_file(std::move(file)), m_maxFileBytes(maxFileBytes) {}

std::filesystem::path SettingsStore::BackupPath() const {
    for (int number = 0; number < kMaxBackups; ++number) {
        std::filesystem::path backup = m_file;
        // The suffix is appended to the whole file name: number 0 gives Settings.ini.bak, 1 gives
        // Settings.ini.1.bak, and the last try is 999.
        backup += number == 0 ? std::string(".bak") : "." + std::to_string(number) + ".bak";
        std::error_code ec;
        // Taken is anything there, also a link that leads nowhere.
        if (std::filesystem::symlink_status(backup, ec).type() == std::filesystem::file_type::not_found) {
            return backup;
        }
    }
    return {};
}

SettingsRead SettingsStore::ReadFromDisk() const {
    SettingsRead result;
    result.file = EmptyFile();
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(m_file, sizeError);
    // Refuses an oversized file before loading any of it. When the size cannot be had, as for a
    // missing file, ReadWholeFile below decides the status, and its own limit also catches a file
    // that has grown since.
    if (!sizeError && size > m_maxFileBytes) {
        result.status = SettingsRead::Status::TooLarge;
        result.size = size;
        result.reason = TooLargeReason(size, m_maxFileBytes);
        return result;
    }
    try {
        ReadResult read = ReadWholeFile(m_file, m_maxFileBytes);
        // Taken now because the bytes are moved into the parser further down; m_parsedSize is set
        // from this copy.
        result.size = read.bytes.size();
        if (read.status == ReadResult::Status::Missing) return result;
        if (read.status == ReadResult::Status::TooLarge) {
            result.status = SettingsRead::Status::TooLarge;
            result.reason = TooLargeReason(std::nullopt, m_maxFileBytes);
            return result;
        }
        if (read.status == ReadResult::Status::Failed) {
            result.status = SettingsRead::Status::Unreadable;
            result.reason = read.reason;
            return result;
        }
        const std::uint64_t digest = Digest(read.bytes);
        if (!m_parsed || digest != m_parsedDigest || read.bytes.size() != m_parsedSize) {
            // Memory is freed here only if no caller still holds the old parse. Should parsing
            // throw, the null pointer also makes the next read parse afresh.
            m_parsed = nullptr;  // the old parse goes before the new one is made
            const bool blank = OnlyBlanks(read.bytes);
            m_parsed = std::make_shared<const ProfileFile>(ProfileFile::FromOwnedBytes(std::move(read.bytes)));
            ++m_parses;
            m_parsedDigest = digest;
            m_parsedSize = result.size;
            // An empty file has nothing to lose; anything else without a section is no settings file.
            m_parsedUsable = blank || m_parsed->HasUsableSection();
        }
        // The parse stays cached although it is not handed out, so reading the same unusable bytes
        // again costs no new parse; the caller gets the empty file.
        if (!m_parsedUsable) {
            result.status = SettingsRead::Status::NoSettings;
            return result;
        }
        result.file = m_parsed;
        result.status = SettingsRead::Status::Read;
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as TooLarge, a status on which Update refuses to save; an
        // empty result marked Read would let it replace the user's file.
        m_parsed = nullptr;
        result.file = EmptyFile();
        result.status = SettingsRead::Status::TooLarge;
        result.reason = "there is not enough memory to read it";
    } catch (const std::length_error&) {
        m_parsed = nullptr;
        result.file = EmptyFile();
        result.status = SettingsRead::Status::TooLarge;
        result.reason = "it is too large to read";
    }
    return result;
}

SettingsRead SettingsStore::Read() const { return ReadFromDisk(); }

std::shared_ptr<const ProfileFile> SettingsStore::Current() const { return ReadFromDisk().file; }

std::string SettingsStore::ReadSetting(std::string_view section, std::string_view key) const {
    return Current()->Read(section, key);
}

WriteResult SettingsStore::WriteSetting(std::string_view section, std::string_view key, std::string_view value) {
    return Update([&](ProfileFile& file) { file.Set(section, key, value); });
}

// Chooses by read status whether saving may go ahead, then edits, checks the size and writes.
// Invalid names or values, lack of memory and excessive length come back as a failed WriteResult;
// other exceptions thrown by `edit` pass through to the caller.
WriteResult SettingsStore::Update(const std::function<void(ProfileFile&)>& edit) {
    const SettingsRead read = ReadFromDisk();
    switch (read.status) {
        case SettingsRead::Status::Unreadable:
            return WriteResult::Failure(m_file, "the file could not be read (" + read.reason + ")");
        case SettingsRead::Status::TooLarge:
            return WriteResult::Failure(m_file, "the file was left as it is: " + read.reason);
        case SettingsRead::Status::NoSettings: {
            // Whatever it is, it is the user's: a copy stays before it is replaced.
            ReadResult original = ReadWholeFile(m_file, m_maxFileBytes);
            // The file is read a second time because ReadFromDisk does not return the raw bytes,
            // and the backup must hold exactly those. If they can no longer be had, nothing is
            // replaced.
            if (original.status != ReadResult::Status::Ok) {
                return WriteResult::Failure(m_file, "the file could not be read (" + original.reason + ")");
            }
            const std::filesystem::path backup = BackupPath();
            if (backup.empty()) {
                return WriteResult::Failure(
                    m_file, "it holds no settings and could not be kept: " + std::to_string(kMaxBackups) +
                                " earlier copies already have the backup names");
            }
            WriteResult kept = WriteFileAtomically(backup, original.bytes);
            if (!kept) {
                return WriteResult::Failure(m_file, "it holds no settings and could not be kept as " + backup.string() +
                                                        " (" + kept.reason + ")");
            }
            break;
        }
        // A missing file goes on with the empty ProfileFile, so the first save creates it.
        case SettingsRead::Status::Missing:
        case SettingsRead::Status::Read: break;
    }
    try {
        // Edits a copy: the parse is shared with the cache and with callers of Current(), who keep
        // the values they read, and a refused edit leaves it untouched.
        ProfileFile file = *read.file;
        try {
            edit(file);
        } catch (const std::invalid_argument&) {
            return WriteResult::Failure(m_file, "a value holds a line break or a name is not valid");
        }
        std::string bytes = file.ToBytes();
        if (bytes.size() > m_maxFileBytes) {
            // Written, it would be refused at the next start: the old file stays, and is read.
            return WriteResult::Failure(m_file, "the settings would take " + Megabytes(bytes.size()) +
                                                    ", more than the " + Megabytes(m_maxFileBytes) +
                                                    " this program reads back; the file was left as it is");
        }
        WriteResult result = WriteFileAtomically(m_file, bytes);
        // Returns before the cache is touched, so after a failed write it still describes the
        // bytes it was parsed from.
        if (!result) return result;
        // Must come before `file` is moved into the cache, and keeps this batch's notes out of
        // later copies.
        result.skipped = file.TakeSkipped();
        // What was written is what the next read would parse.
        m_parsedDigest = Digest(bytes);
        m_parsedSize = bytes.size();
        m_parsed = std::make_shared<const ProfileFile>(std::move(file));
        // m_parses is not raised, as the edited copy was never parsed from text.
        m_parsedUsable = true;
        return result;
    } catch (const std::bad_alloc&) {
        return WriteResult::Failure(m_file, "there is not enough memory to save it");
    } catch (const std::length_error&) {
        return WriteResult::Failure(m_file, "the settings are too large to save");
    }
}

}  // namespace tapwell
