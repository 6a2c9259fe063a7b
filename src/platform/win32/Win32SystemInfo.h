#pragma once

#include "support/SystemInfo.h"

namespace tapwell {

// The version numbers from GetVersionExA.
class Win32SystemInfo final : public SystemInfo {
public:
    OsVersion QueryVersion() override;
};

}  // namespace tapwell
