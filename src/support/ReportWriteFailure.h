#pragma once

#include "common/FileIo.h"
#include "support/Dialogs.h"

namespace tapwell {

// A write that failed is told once: a box with the file and the reason
// (title AppCaption(), Ok, exclamation icon). A write that worked shows nothing.
void ReportWriteFailure(Dialogs& dialogs, const WriteResult& result);

}  // namespace tapwell
