#pragma once

#include <windows.h>

#include <functional>

#include "engine/EventLoop.h"

namespace tapwell {

class Win32EventLoop;

// A SetTimer timer of the loop's message-only window. A tick that arrives
// while its own handler still runs (the handler pumps messages) is held and
// delivered once when the handler has returned.
class Win32IntervalTimer final : public IntervalTimer {
public:
    Win32IntervalTimer(Win32EventLoop& loop, std::function<void()> tick);
    ~Win32IntervalTimer() override;
    Win32IntervalTimer(const Win32IntervalTimer&) = delete;
    Win32IntervalTimer& operator=(const Win32IntervalTimer&) = delete;

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    void SetInterval(Milliseconds interval) override;
    Milliseconds Interval() const override { return m_interval; }

    // Called by the loop for this timer's WM_TIMER.
    void Tick();

private:
    void Apply();

    Win32EventLoop& m_loop;
    std::function<void()> m_tick;
    UINT_PTR m_id;
    bool m_enabled = false;
    Milliseconds m_interval{0};
    bool m_running = false;
    bool m_held = false;
    bool* m_destroyed = nullptr;  // set when the handler deletes its own timer
};

}  // namespace tapwell
