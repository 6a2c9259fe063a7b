/*
 * Turns a write result into a message box, or into nothing when NeedsReport() finds nothing to
 * tell.
 */
#include "support/ReportWriteFailure.h"

#include "common/Version.h"

namespace tapwell {

void ReportWriteFailure(Dialogs& dialogs, const WriteResult& result) {
    if (!result.NeedsReport()) return;
    dialogs.MessageBox(result.Message(), AppCaption(), MessageButtons::Ok, MessageIcon::Exclamation);
}

}  // namespace tapwell
