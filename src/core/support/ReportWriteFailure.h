#pragma once

#include "common/FileIo.h"
#include "support/Dialogs.h"

namespace tapwell {

// A write that failed is told once: a box with the file and the reason
// (title AppCaption(), Ok, exclamation icon); so is one that left values out,
// naming each. A write that worked whole shows nothing.
void ReportWriteFailure(Dialogs& dialogs, const WriteResult& result);

}  // namespace tapwell
