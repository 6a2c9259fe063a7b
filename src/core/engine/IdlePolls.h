#pragma once

#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/EventLoop.h"

namespace tapwell {

// Lets the window's polls sleep while nothing happens. Where the input backend
// says when input arrives, the polls (live read-out, F12 and F6, Escape, the
// digit keys, click detection) are armed by arriving input and by runs, and
// disarmed once the desktop has been quiet for a while with no run: with no
// input the program does not wake at all. Without such a backend the polls
// run all the time, as they always have.
class IdlePolls {
public:
    // How long after the last input the polls keep running: long enough for
    // every poll to see the last change, the 100 ms ones several times over.
    static constexpr Milliseconds kQuiet{1000};

    IdlePolls(EngineState& state, EngineTimers& timers, EventLoop& loop);

    // The backend reports arriving input: from now on the polls may sleep.
    void SetInputWakeUps(bool on) { m_inputWakeUps = on; }
    bool InputWakeUps() const { return m_inputWakeUps; }
    // Input arrived, or a run begins: every poll that is switched on runs.
    void Wake();
    // From a running poll: puts the polls to sleep once it has been quiet
    // long enough and no run is active.
    void SleepIfQuiet();

private:
    EngineState& m_state;
    EngineTimers& m_timers;
    EventLoop& m_loop;
    bool m_inputWakeUps = false;
    TimePoint m_lastWake{};
};

}  // namespace tapwell
