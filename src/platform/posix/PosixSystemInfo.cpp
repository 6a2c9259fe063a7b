/*
 * Answers a version query with a value-initialised OsVersion, asking the system nothing.
 */
#include "platform/posix/PosixSystemInfo.h"

namespace tapwell {

OsVersion PosixSystemInfo::QueryVersion() { return OsVersion{}; }

}  // namespace tapwell
