/*
 * Switches the input polls on at a wake and off after a quiet spell. Once they are off they cannot
 * call back in here, so only Wake starts them again.
 */
#include "engine/IdlePolls.h"

namespace tapwell {

IdlePolls::IdlePolls(EngineState& state, EngineTimers& timers, EventLoop& loop)
    : m_state(state), m_timers(timers), m_loop(loop), m_lastWake(loop.Now()) {}

void IdlePolls::Wake() {
    m_lastWake = m_loop.Now();
    m_timers.liveReadout->SetEnabled(true);
    m_timers.f12AndPause->SetEnabled(true);
    m_timers.escapeKey->SetEnabled(true);
    // These two run only while their menu item is checked.
    m_timers.digitKeys->SetEnabled(m_state.options->hotKeys);
    m_timers.clickDetection->SetEnabled(m_state.options->clickDetection);
}

void IdlePolls::SleepIfQuiet() {
    if (!m_inputWakeUps || m_state.run->runActive) return;
    // With the last wake at 5000 ms, a call at 5999 ms leaves the polls running and one at 6000 ms
    // disarms them.
    if (m_loop.Now() - m_lastWake < kQuiet) return;
    for (IntervalTimer* timer : {m_timers.liveReadout.get(), m_timers.f12AndPause.get(), m_timers.escapeKey.get(),
                                 m_timers.digitKeys.get(), m_timers.clickDetection.get()}) {
        timer->SetEnabled(false);
    }
}

}  // namespace tapwell
