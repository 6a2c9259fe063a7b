#pragma once

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"

namespace tapwell {

// Holds a multi-click run while the user is working with the mouse: a watch
// looks at the pointer every 10 ms; a move on both axes starts a countdown of
// the delay, shown in tenths of a second, and the run holds before its next
// action until the countdown has run out.
class MouseSaver {
public:
    MouseSaver(EngineState& state, EngineServices& services, EngineTimers& timers);

    // The menu item: turns the option off, or on and then asks for the delay.
    void MenuClick();
    // The watch's tick.
    void WatchTick();
    // The countdown's tick.
    void CountdownTick();
    // A countdown is in progress.
    bool Counting() const;

    // "MouseSaver: " and the delay: the menu item's caption.
    static std::string Caption(int delay);

    static constexpr const char* kDelayPrompt = "Delay in seconds:";
    static constexpr const char* kDelayTitle = "MouseSaver Delay";
    static constexpr const char* kDelayRefused = "Delay can only be a number between 1 and 60";

private:
    EngineState& m_state;
    EngineServices& m_services;
    EngineTimers& m_timers;
};

}  // namespace tapwell
