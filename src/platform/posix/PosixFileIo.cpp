#include "common/NativeFile.h"

#include <fcntl.h>     // open, fcntl
#include <sys/stat.h>  // mkdir, fstat
#include <unistd.h>    // fsync, close

#include <cerrno>
#include <csignal>

namespace tapwell {

std::FILE* OpenForReading(const std::filesystem::path& file, bool& notRegular) {
    notRegular = false;
    // A device is not opened at all: opening some of them does something.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        notRegular = true;
        return nullptr;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever; one put in
    // the file's place since the look above is caught by fstat below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        notRegular = true;
        ::close(fd);
        return nullptr;
    }
    // A regular file reads the same either way; the flag goes so reads wait as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

// The x makes the open fail when the file already exists.
std::FILE* CreateNew(const std::filesystem::path& file) { return std::fopen(file.c_str(), "wbx"); }

bool CreatePrivateFolder(const std::filesystem::path& folder) {
    // The mode at creation: there is no moment when others may look in.
    return ::mkdir(folder.c_str(), S_IRWXU) == 0;
}

std::FILE* OpenExistingForUpdate(const std::filesystem::path& file) {
    // Without O_NONBLOCK a FIFO would hold the open until a reader came.
    const int fd = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "r+b");
    if (f == nullptr) ::close(fd);
    return f;
}

bool TruncateToEmpty(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
    if (::ftruncate(fileno(f), 0) != 0) return false;
    std::rewind(f);
    return true;
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

bool ProcessRuns(long pid) {
    if (pid <= 0) return true;  // never a signal to a group: keep what cannot be told
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool OwnFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool FlushToDisk(std::FILE* f) {
    // fsync cannot see bytes still in the stdio buffer, so they are flushed first.
    if (std::fflush(f) != 0) return false;
    return fsync(fileno(f)) == 0;
}

}  // namespace tapwell
