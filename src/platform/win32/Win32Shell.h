#pragma once

#include "support/Shell.h"

namespace tapwell {

// Hands targets to the shell with ShellExecute. The owner is a request the
// shell cannot be given by name, so every target opens without an owner.
class Win32Shell final : public Shell {
public:
    int Open(const ShellRequest& request) override;
};

}  // namespace tapwell
