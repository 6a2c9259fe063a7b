#pragma once

#include "common/CommandLine.h"

namespace tapwell {

// tapwell --play: plays the stored table or job without a window, on the
// X11 desktop, or with --dry-run in virtual time on a simulated one (no
// display needed). Returns the exit status.
int PlayMain(const PlayRequest& request, char* programName);

}  // namespace tapwell
