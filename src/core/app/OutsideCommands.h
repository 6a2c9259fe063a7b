#pragma once

#include <string_view>

#include "app/Tapwell.h"
#include "common/OutsideCommand.h"
#include "engine/KeysFromOutside.h"

namespace tapwell {

// The key a command from outside stands for: Escape, F6 or F12.
int OutsideCommandKey(OutsideCommand command);

// Takes a line another process sent (tapwell --stop, --pause, --capture) as a
// tap of its key, through `keys`, which must be the input `app` works
// through: the key's own poll then acts as on the real key, and the
// application hears that input arrived, so a stop acts at once and sleeping
// polls wake. False, and nothing happens, when the line is no command.
bool TakeOutsideCommand(std::string_view line, KeysFromOutside& keys, Tapwell& app);

}  // namespace tapwell
