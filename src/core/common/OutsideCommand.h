#pragma once

// The commands another process sends the running program (tapwell --stop,
// --pause, --capture), each one short line of text. Header-only, so that the
// command line and the socket's two ends share the words.

#include <array>
#include <optional>
#include <string_view>

namespace tapwell {

enum class OutsideCommand {
    Stop,     // as Escape: the run ends
    Pause,    // as F6: the pause box, or the player's pause
    Capture,  // as F12: the pointer's position into the capture row
};

inline constexpr std::array kOutsideCommands = {OutsideCommand::Stop, OutsideCommand::Pause, OutsideCommand::Capture};

// The word on the line, which is also the option's name without its dashes.
inline constexpr std::string_view OutsideCommandWord(OutsideCommand command) {
    switch (command) {
        case OutsideCommand::Stop: return "stop";
        case OutsideCommand::Pause: return "pause";
        case OutsideCommand::Capture: return "capture";
    }
    return "";
}

// The command a line names, without its line end; only the exact word counts.
inline std::optional<OutsideCommand> ParseOutsideCommand(std::string_view line) {
    for (OutsideCommand command : kOutsideCommands) {
        if (line == OutsideCommandWord(command)) return command;
    }
    return std::nullopt;
}

}  // namespace tapwell
