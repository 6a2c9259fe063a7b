#include "common/NativeFile.h"

#include <sys/stat.h>  // mkdir
#include <unistd.h>    // fsync

namespace tapwell {

std::FILE* OpenForReading(const std::filesystem::path& file) { return std::fopen(file.c_str(), "rb"); }

std::FILE* CreateNew(const std::filesystem::path& file) { return std::fopen(file.c_str(), "wbx"); }

bool CreatePrivateFolder(const std::filesystem::path& folder) {
    // The mode at creation: there is no moment when others may look in.
    return ::mkdir(folder.c_str(), S_IRWXU) == 0;
}

bool FlushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
    return fsync(fileno(f)) == 0;
}

}  // namespace tapwell
