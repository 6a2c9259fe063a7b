#include "common/NativeFile.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <direct.h>  // _wmkdir
#include <fcntl.h>
#include <io.h>       // _commit: the C runtime's flush to disk
#include <process.h>  // _getpid
#include <sys/stat.h>

#include <cerrno>

namespace tapwell {

// The narrow C functions take the 8-bit code page, which cannot name every
// file: the wide ones get the path as the system holds it.
std::FILE* OpenForReading(const std::filesystem::path& file, bool& notRegular) {
    notRegular = false;
    const int fd = _wopen(file.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return nullptr;
    // A pipe or a device (CON, \\.\pipe\...) would keep a read waiting for ever.
    struct _stat64 info {};
    if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        const int error = errno;
        notRegular = (info.st_mode & _S_IFMT) != 0 && (info.st_mode & _S_IFMT) != _S_IFREG;
        _close(fd);
        errno = error;
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "rb");
    if (f == nullptr) _close(fd);
    return f;
}

std::FILE* CreateNew(const std::filesystem::path& file) {
    // The Windows C runtime of mingw has no "x" mode.
    const int fd = _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) _close(fd);
    return f;
}

bool CreatePrivateFolder(const std::filesystem::path& folder) {
    // A folder in the account's own temporary folder inherits its access list.
    return _wmkdir(folder.c_str()) == 0;
}

std::FILE* OpenExistingForUpdate(const std::filesystem::path& file) {
    struct _stat64 info {};
    if (_wstat64(file.c_str(), &info) != 0) return nullptr;
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {
        errno = EINVAL;
        return nullptr;
    }
    const int fd = _wopen(file.c_str(), _O_RDWR | _O_BINARY);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "r+b");
    if (f == nullptr) _close(fd);
    return f;
}

bool TruncateToEmpty(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
    const errno_t error = _chsize_s(_fileno(f), 0);
    if (error != 0) {
        errno = error;
        return false;
    }
    std::rewind(f);
    return true;
}

long CurrentProcessId() { return static_cast<long>(_getpid()); }

bool ProcessRuns(long pid) {
    if (pid <= 0) return true;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

bool OwnFolder(const std::filesystem::path& folder) {
    // The account's own temporary folder; a reparse point is no folder of ours.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool FlushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
    return _commit(_fileno(f)) == 0;
}

}  // namespace tapwell
