#pragma once

#include <string>

#include "engine/CountdownWait.h"
#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"

namespace tapwell {

// What both runs share: the wait as they see it, the click counter, and the
// guard that keeps a second START from nesting a run inside the first.
class RunSupport {
public:
    RunSupport(EngineState& state, EngineServices& services, EngineTimers& timers);

    // Waits with the countdown in the hint line; returns when the time is up
    // or a stop was requested.
    void Wait(double seconds);
    // One more button action on the counter (not one per click). Throws
    // ConversionError when the counter text is not a number.
    void CountAction();

private:
    EngineState& m_state;
    EngineServices& m_services;
    EngineTimers& m_timers;
    WaitView m_view;
};

// Marks a run as active for its lifetime; false from Enter() when one already is.
class ActiveRun {
public:
    explicit ActiveRun(EngineState& state) : m_state(state), m_entered(!state.runActive) {
        if (m_entered) m_state.runActive = true;
    }
    ~ActiveRun() {
        if (m_entered) m_state.runActive = false;
    }
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;
    bool Entered() const { return m_entered; }

private:
    EngineState& m_state;
    bool m_entered;
};

}  // namespace tapwell
