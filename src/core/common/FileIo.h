#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tapwell {

// The system's words for an errno value ("No such file or directory").
std::string ErrnoText(int error);

// What came of writing a file. A failure names the file and the reason, so the
// user can be told exactly what was not saved.
struct WriteResult {
    bool ok = true;
    std::filesystem::path file;
    std::string reason;
    // Written, but without these values, which the file could not hold
    // ("step 3, text to type"); the rest of the file is current.
    std::vector<std::string> skipped;

    static WriteResult Success(std::filesystem::path file) { return {true, std::move(file), {}, {}}; }
    static WriteResult Failure(std::filesystem::path file, std::string reason) {
        return {false, std::move(file), std::move(reason), {}};
    }
    explicit operator bool() const { return ok; }
    // Something the user must hear of: a failure, or values left out.
    bool NeedsReport() const { return !ok || !skipped.empty(); }
    // "Could not write /path/Settings.ini: Permission denied", or for values
    // left out "These values could not be stored in /path/Settings.ini and
    // were left out:" and one line for each; "" when there is nothing to say.
    std::string Message() const;
};

struct ReadResult {
    enum class Status { Ok, Missing, Failed, TooLarge };
    Status status = Status::Missing;
    std::string bytes;
    std::string reason;  // why it failed, when it did
};

// The whole file; a file that does not exist is Missing, not Failed. A file
// longer than maxBytes is TooLarge, and no more of it than that is read.
// Anything but a regular file (a folder, a pipe, a device) is Failed, and
// opening it neither waits nor reads from it.
ReadResult ReadWholeFile(const std::filesystem::path& file, std::uintmax_t maxBytes = UINTMAX_MAX);

// Replaces the file as a whole: the bytes go to a temporary file beside it
// ("<name>.tmp-" and 16 hex digits), are flushed to the disk, and the temporary
// file is renamed over the old one. At any moment the file on disk is the old
// one or the new one, never a mix. A symbolic link is written through: the
// temporary file goes beside the link's target and replaces the target, so
// the link stays and its target gets the bytes. Only a regular file or a name
// not taken yet is written: a folder, pipe, device or socket there (or at the
// link's end) is refused and left as it is.
WriteResult WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Removes the temporary files that writes of `file` left behind when they were
// killed: only names WriteFileAtomically gives, beside `file` (or its link's
// target), and only those not written to for `olderThan`, so that a save going
// on in another copy of the program keeps its file.
void RemoveStaleTemporaryFiles(const std::filesystem::path& file, std::chrono::seconds olderThan);

// True when the file's length can be read (it exists and is reachable).
bool FileExists(const std::filesystem::path& file);

}  // namespace tapwell
