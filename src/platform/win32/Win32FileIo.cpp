#include "common/NativeFile.h"

#include <direct.h>  // _wmkdir
#include <fcntl.h>
#include <io.h>  // _commit: the C runtime's flush to disk
#include <sys/stat.h>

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

bool FlushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
    return _commit(_fileno(f)) == 0;
}

}  // namespace tapwell
