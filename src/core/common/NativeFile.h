#pragma once

#include <cstdio>
#include <filesystem>

namespace tapwell {

// The few file operations the C++ library cannot do alike everywhere. One
// source per operating system implements them (platform/posix/PosixFileIo.cpp,
// platform/win32/Win32FileIo.cpp); the build picks the one that fits.

// The file opened for reading bytes; nullptr with errno set when it cannot be.
// The path reaches the system whole, also names the 8-bit code page cannot spell.
// Only a regular file is opened: for anything else (a folder, a pipe, a device,
// a socket) `notRegular` is set and nullptr returned, without waiting for a
// writer at a pipe's other end or touching the device.
std::FILE* OpenForReading(const std::filesystem::path& file, bool& notRegular);

// A new file for writing bytes that nothing else made first: never follows or
// reuses something already there. nullptr with errno set when it cannot be made.
std::FILE* CreateNew(const std::filesystem::path& file);

// A new folder that only this user can enter (0700 where the system has such
// modes), never one already there; false with errno set when it cannot be made.
bool CreatePrivateFolder(const std::filesystem::path& folder);

// An existing regular file opened for reading and writing bytes, neither
// created nor cut short, and without waiting for the other end of a FIFO;
// nullptr with errno set when it cannot be (EINVAL: not a regular file).
std::FILE* OpenExistingForUpdate(const std::filesystem::path& file);

// The open file cut to no bytes, to be written from its start; false with
// errno set when it cannot be.
bool TruncateToEmpty(std::FILE* f);

// This program's process id, and whether a process with that id still runs
// (one this user may not signal counts as running).
long CurrentProcessId();
bool ProcessRuns(long pid);

// Whether the folder (not a link to one) belongs to this user; everything in
// the user's own temporary folder does where the system has no owners.
bool OwnFolder(const std::filesystem::path& folder);

// The stream's bytes flushed through to the disk; false with errno set when not.
bool FlushToDisk(std::FILE* f);

}  // namespace tapwell
