/*
 * Opens C streams in binary mode and forces written data to disk.
 */
#include "common/NativeFile.h"

#include <unistd.h>  // fsync

namespace tapwell {

std::FILE* OpenForReading(const std::filesystem::path& file) { return std::fopen(file.c_str(), "rb"); }

// The x makes the open fail when the file already exists.
std::FILE* CreateNew(const std::filesystem::path& file) { return std::fopen(file.c_str(), "wbx"); }

bool FlushToDisk(std::FILE* f) {
    // fsync cannot see bytes still in the stdio buffer, so they are flushed first.
    if (std::fflush(f) != 0) return false;
    return fsync(fileno(f)) == 0;
}

}  // namespace tapwell
