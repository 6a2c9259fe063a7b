#pragma once

#include "support/SystemInfo.h"

namespace tapwell {

// System information on POSIX systems, which have no Windows version numbers.
class PosixSystemInfo final : public SystemInfo {
public:
    OsVersion QueryVersion() override;
};

}  // namespace tapwell
