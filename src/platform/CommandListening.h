#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tapwell {

// Hears tapwell --stop, --pause and --capture on the Qt event loop: given a
// handler, listens on the user's command socket and runs the handler with
// each line that comes (it says whether the line was a command); given
// nothing, stops. Returns one sentence for the user when it cannot listen
// (no XDG_RUNTIME_DIR, an unsafe folder, another Tapwell listening already),
// otherwise nothing. Call it while the Qt application exists.
using ListenForCommands = std::function<std::string(std::function<bool(std::string_view line)> heard)>;
ListenForCommands CommandListeningOnQt();

}  // namespace tapwell
