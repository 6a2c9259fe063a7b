/*
 * Turns a line of text from another process into a tap of Escape, F6 or F12 on the application's
 * input.
 */
#include "app/OutsideCommands.h"

#include <optional>

namespace tapwell {

int OutsideCommandKey(OutsideCommand command) {
    switch (command) {
        case OutsideCommand::Stop: return kVkEscape;
        case OutsideCommand::Pause: return kVkF6;
        case OutsideCommand::Capture: return kVkF12;
    }
    return kVkEscape;
}

bool TakeOutsideCommand(std::string_view line, KeysFromOutside& keys, Tapwell& app) {
    const std::optional<OutsideCommand> command = ParseOutsideCommand(line);
    if (!command) return false;
    // Pressed before InputArrived(), so that polls it wakes find the tap.
    keys.Press(OutsideCommandKey(*command));
    app.InputArrived();
    return true;
}

}  // namespace tapwell
