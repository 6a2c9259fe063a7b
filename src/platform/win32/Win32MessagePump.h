#pragma once

namespace tapwell {

// Dispatches every message waiting for the calling thread and returns. A quit
// request stops the pumping and is posted again, so the main loop still sees
// it and the program ends.
void PumpThreadMessages();

}  // namespace tapwell
