#include "tapcheck/RuntimeCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/HostName.h"
#include "common/TerminalText.h"

namespace tapwell {
namespace {

// Opens the runtime for counting only when it is a regular file (after
// links): a pipe would block the open, a device would never end, and a
// folder has no bytes to count. Anything else is as good as missing.
std::FILE* OpenRegularFile(const char* path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, error)) || error) return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    // The name may have been pointed elsewhere between the look and the open.
    struct stat opened {};
    if (fstat(fileno(file), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Joins directory and file name in the fixed buffer; false when they do not fit.
bool JoinRuntimePath(const std::string& directory, char (&path)[kPathBufferSize]) {
    const std::size_t needed = directory.size() + 1 + kRuntimeFileName.size() + 1;
    // memchr only looks for a NUL inside the name; it writes nothing.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    if (needed > kPathBufferSize || std::memchr(directory.data(), '\0', directory.size()) != nullptr) return false;
    std::memcpy(path, directory.data(), directory.size());
    std::size_t at = directory.size();
    path[at++] = '/';
    std::memcpy(path + at, kRuntimeFileName.data(), kRuntimeFileName.size());
    path[at + kRuntimeFileName.size()] = '\0';
    return true;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) { return ShownOnTerminal(text); }

std::string DownloadHost(const char* fromEnvironment) {
    if (fromEnvironment != nullptr && IsHostName(fromEnvironment)) return fromEnvironment;
    return std::string(kDefaultDownloadHost);
}

std::string DownloadAddress(std::string_view host) {
    std::string address = "http://";
    address += host;
    address += kDownloadPath;
    return address;
}

int OfferDownload(CheckerSystem& system, std::FILE* out, const std::string& downloadAddress) {
    std::fflush(out);  // everything said so far is on screen before the question
    if (system.AskYesNo(kQuestionTitle, kQuestionText)) {
        system.OpenAddress(downloadAddress);
    } else {
        std::fputs("\nPlease download Visual Basic SP5 Runtime Files in order to use Tapwell v1.2\n", out);
    }
    std::fflush(out);
    return kCheckFailedStatus;
}

int RunCheck(CheckerSystem& system, std::FILE* out, const std::string& downloadAddress) {
    std::fputs("\nThis program will check for the right file size of \nDynamic Link Library (MSVBVM60.DLL)\n", out);

    const std::string directory = system.SystemDirectory();
    std::fprintf(out, "\nSystem directory %s\n", EscapeForTerminal(directory).c_str());

    char path[kPathBufferSize];
    std::FILE* runtime = JoinRuntimePath(directory, path) ? OpenRegularFile(path) : nullptr;
    if (runtime == nullptr) {
        std::fputs("\nFile (MSVBVM60.DLL): Not Found\n", out);
        return OfferDownload(system, out, downloadAddress);
    }
    std::fputs("\nFile (MSVBVM60.DLL): Found\n", out);
    std::fputs("\nPlease Wait...\n", out);
    std::fflush(out);

    // Counted in 64 bits: a 32-bit count would take a file 4 GiB too long for
    // the right one. Read in blocks through the buffered stream; the count is
    // the same as byte by byte, and a large file does not take minutes.
    std::uint64_t count = 0;
    static char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, runtime)) > 0;) count += got;
    std::fclose(runtime);

    if (count == kRuntimeSize) {
        std::fprintf(out, "\nSize of MSVBVM60.DLL is %lu bytes: Correct\n", static_cast<unsigned long>(kRuntimeSize));
        std::fflush(out);
        return system.StartTapwell();
    }
    std::fprintf(out, "\nThe size of MSVBVM60.DLL is %llu bytes: Incorrect\n", static_cast<unsigned long long>(count));
    return OfferDownload(system, out, downloadAddress);
}

}  // namespace tapwell
