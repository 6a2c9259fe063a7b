#include "tapcheck/RuntimeCheck.h"

#include <cstring>

namespace tapwell {
namespace {

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsPlainHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    const auto colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    if (name.empty() || name.front() == '.' || name.front() == '-') return false;
    for (char c : name) {
        if (!IsHostCharacter(c)) return false;
    }
    if (colon == std::string_view::npos) return true;
    const std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Joins directory and file name in the fixed buffer; false when they do not fit.
bool JoinRuntimePath(const std::string& directory, char (&path)[kPathBufferSize]) {
    const std::size_t needed = directory.size() + 1 + kRuntimeFileName.size() + 1;
    if (needed > kPathBufferSize || std::memchr(directory.data(), '\0', directory.size()) != nullptr) return false;
    std::memcpy(path, directory.data(), directory.size());
    std::size_t at = directory.size();
    path[at++] = '/';
    std::memcpy(path + at, kRuntimeFileName.data(), kRuntimeFileName.size());
    path[at + kRuntimeFileName.size()] = '\0';
    return true;
}

}  // namespace

std::string DownloadHost(const char* fromEnvironment) {
    if (fromEnvironment != nullptr && IsPlainHost(fromEnvironment)) return fromEnvironment;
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
    std::fprintf(out, "\nSystem directory %s\n", directory.c_str());

    char path[kPathBufferSize];
    std::FILE* runtime = JoinRuntimePath(directory, path) ? std::fopen(path, "rb") : nullptr;
    if (runtime == nullptr) {
        std::fputs("\nFile (MSVBVM60.DLL): Not Found\n", out);
        return OfferDownload(system, out, downloadAddress);
    }
    std::fputs("\nFile (MSVBVM60.DLL): Found\n", out);
    std::fputs("\nPlease Wait...\n", out);
    std::fflush(out);

    // One byte per call through the buffered stream; the count wraps as a 32-bit number does.
    std::uint32_t count = 0;
    while (std::fgetc(runtime) != EOF) ++count;
    std::fclose(runtime);

    if (count == kRuntimeSize) {
        std::fprintf(out, "\nSize of MSVBVM60.DLL is %lu bytes: Correct\n", static_cast<unsigned long>(kRuntimeSize));
        std::fflush(out);
        return system.StartTapwell();
    }
    std::fprintf(out, "\nThe size of MSVBVM60.DLL is %lu bytes: Incorrect\n", static_cast<unsigned long>(count));
    return OfferDownload(system, out, downloadAddress);
}

}  // namespace tapwell
