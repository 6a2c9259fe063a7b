/*
 * Runs a callback on window timer messages: the constructor registers the object with the loop to
 * get an id, the setters start or stop the system timer through Apply, and Tick calls the handler.
 */
#include "platform/win32/Win32IntervalTimer.h"

#include "platform/win32/Win32EventLoop.h"

namespace tapwell {

Win32IntervalTimer::Win32IntervalTimer(Win32EventLoop& loop, std::function<void()> tick)
    : m_loop(loop), m_tick(std::move(tick)), m_id(loop.Add(this)) {}

Win32IntervalTimer::~Win32IntervalTimer() {
    if (m_destroyed != nullptr) *m_destroyed = true;
    KillTimer(m_loop.Window(), m_id);
    m_loop.Remove(m_id);
}

void Win32IntervalTimer::SetEnabled(bool enabled) {
    // Enabling a running timer is no change: its period runs on.
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Apply();
}

void Win32IntervalTimer::SetInterval(Milliseconds interval) {
    if (interval < Milliseconds(0)) interval = Milliseconds(0);
    if (interval == m_interval) return;
    m_interval = interval;
    Apply();
}

void Win32IntervalTimer::Apply() {
    if (m_enabled && m_interval.count() > 0) {
        // Setting it again restarts the period, as a change should.
        SetTimer(m_loop.Window(), m_id, static_cast<UINT>(m_interval.count()), nullptr);
    } else {
        KillTimer(m_loop.Window(), m_id);
        // Drops a tick held for a running handler, so switching the timer off and on again inside
        // that handler does not replay it.
        m_held = false;
    }
}

void Win32IntervalTimer::Tick() {
    if (!m_enabled || m_interval.count() <= 0) return;
    if (m_running) {
        m_held = true;
        return;
    }
    // Lives on the stack, so it can still be read once the handler has deleted this timer; no
    // member may be touched after that.
    bool destroyed = false;
    m_destroyed = &destroyed;
    m_running = true;
    do {
        m_held = false;
        m_tick();
        if (destroyed) return;
    } while (m_held && m_enabled);
    m_running = false;
    m_destroyed = nullptr;
}

}  // namespace tapwell
