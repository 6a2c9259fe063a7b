#include "common/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "common/NativeFile.h"

namespace tapwell {

std::string ErrnoText(int error) { return std::generic_category().message(error); }

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryDigits = 16;

std::filesystem::path TemporaryBeside(const std::filesystem::path& file) {
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", static_cast<unsigned long long>(random()));
    std::filesystem::path tmp = file;
    tmp += suffix;
    return tmp;
}

// "<name>.tmp-" and 16 lower-case hex digits: a name TemporaryBeside gave.
bool IsTemporaryNameOf(const std::string& candidate, const std::string& name) {
    if (candidate.size() != name.size() + kTemporaryMark.size() + kTemporaryDigits) return false;
    if (candidate.compare(0, name.size(), name) != 0) return false;
    if (candidate.compare(name.size(), kTemporaryMark.size(), kTemporaryMark) != 0) return false;
    for (size_t i = name.size() + kTemporaryMark.size(); i < candidate.size(); ++i) {
        const char c = candidate[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Where a write to `file` must land: a symbolic link is followed to its target
// (also one that does not exist yet), so the link stays a link.
std::filesystem::path WriteTarget(const std::filesystem::path& file) {
    std::filesystem::path target = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return target;
        std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;  // a loop: the rename below fails and says so
}

// "a pipe (FIFO)": what is at `file` when it is not a regular file.
std::string KindOfFile(const std::filesystem::path& file) {
    std::error_code ec;
    switch (std::filesystem::status(file, ec).type()) {
        case std::filesystem::file_type::directory: return "a folder";
        case std::filesystem::file_type::fifo: return "a pipe (FIFO)";
        case std::filesystem::file_type::character: return "a character device";
        case std::filesystem::file_type::block: return "a block device";
        case std::filesystem::file_type::socket: return "a socket";
        default: return "something other than a file";
    }
}

WriteResult WriteFileAtomicallyAt(const std::filesystem::path& file, std::string_view bytes);

}  // namespace

std::string WriteResult::Message() const {
    if (!ok) return "Could not write " + file.string() + ": " + reason;
    if (skipped.empty()) return {};
    std::string text = "These values could not be stored in " + file.string() + " and were left out:";
    for (const std::string& what : skipped) text += "\r\n" + what;
    return text;
}

ReadResult ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    ReadResult result;
    bool notRegular = false;
    std::FILE* f = OpenForReading(file, notRegular);
    if (notRegular) {
        result.status = ReadResult::Status::Failed;
        result.reason = "it is " + KindOfFile(file) + ", not a regular file";
        return result;
    }
    if (!f) {
        int error = errno;
        result.status = error == ENOENT ? ReadResult::Status::Missing : ReadResult::Status::Failed;
        result.reason = ErrnoText(error);
        return result;
    }
    std::error_code sizeError;
    auto size = std::filesystem::file_size(file, sizeError);
    if (!sizeError && size > maxBytes) {
        std::fclose(f);
        result.status = ReadResult::Status::TooLarge;
        return result;
    }
    if (!sizeError) result.bytes.reserve(static_cast<size_t>(size));
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (result.bytes.size() + got > maxBytes) {  // it grew while being read
            std::fclose(f);
            result.bytes = std::string();
            result.status = ReadResult::Status::TooLarge;
            return result;
        }
        result.bytes.append(buffer, got);
    }
    bool failed = std::ferror(f) != 0;
    int error = errno;
    std::fclose(f);
    if (failed) {
        result.status = ReadResult::Status::Failed;
        result.reason = ErrnoText(error);
        result.bytes.clear();
        return result;
    }
    result.status = ReadResult::Status::Ok;
    return result;
}

WriteResult WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path target = WriteTarget(file);
    // Renaming over a pipe or a device would put a file in its place (as root,
    // in place of /dev/null); a folder cannot be replaced. Only a regular file,
    // or a name not taken yet, is written.
    std::error_code statusError;
    const auto status = std::filesystem::status(target, statusError);
    if (!statusError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return WriteResult::Failure(file, std::string(target == file ? "it is " : "it leads to ") + KindOfFile(target) +
                                              ", not a regular file; it was left as it is");
    }
    WriteResult result = WriteFileAtomicallyAt(target, bytes);
    result.file = file;  // the user knows the file by the name they gave
    return result;
}

void RemoveStaleTemporaryFiles(const std::filesystem::path& file, std::chrono::seconds olderThan) {
    // Saves write beside the link's target, so their leftovers lie there.
    const std::filesystem::path target = WriteTarget(file);
    const std::string name = target.filename().string();
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const auto& entry : it) {
        if (!IsTemporaryNameOf(entry.path().filename().string(), name)) continue;
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        // A younger one may be a save of another copy of the program, going on now.
        const auto written = entry.last_write_time(entryError);
        if (entryError || now - written < olderThan) continue;
        std::filesystem::remove(entry.path(), entryError);
    }
}

namespace {

WriteResult WriteFileAtomicallyAt(const std::filesystem::path& file, std::string_view bytes) {
    // Renaming over a file would replace it even when the user made it read-only.
    std::error_code statusError;
    auto status = std::filesystem::status(file, statusError);
    using std::filesystem::perms;
    if (!statusError && std::filesystem::is_regular_file(status) &&
        (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none) {
        return WriteResult::Failure(file, "the file is read-only");
    }
    std::filesystem::path tmp = TemporaryBeside(file);
    std::FILE* f = CreateNew(tmp);
    if (!f) return WriteResult::Failure(file, ErrnoText(errno));
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int error = errno;
    if (written && !FlushToDisk(f)) {
        written = false;
        error = errno;
    }
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return WriteResult::Failure(file, ErrnoText(error));
    }
    std::error_code ec;
    // The replacement keeps the access rights the user gave the old file.
    if (!statusError && std::filesystem::exists(status)) {
        std::filesystem::permissions(tmp, status.permissions(), ec);
    }
    ec.clear();
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return WriteResult::Failure(file, ec.message());
    }
    return WriteResult::Success(file);
}

}  // namespace

bool FileExists(const std::filesystem::path& file) {
    std::error_code ec;
    (void)std::filesystem::file_size(file, ec);
    return !ec;
}

}  // namespace tapwell
