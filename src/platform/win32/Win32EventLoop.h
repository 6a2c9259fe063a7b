#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/EventLoop.h"

namespace tapwell {

class Win32IntervalTimer;

// The user-interface thread's message loop. Waits sleep on a waitable timer
// and wake for any message of the thread; interval timers are WM_TIMER
// messages of a message-only window.
class Win32EventLoop final : public EventLoop {
public:
    Win32EventLoop();
    ~Win32EventLoop() override;
    Win32EventLoop(const Win32EventLoop&) = delete;
    Win32EventLoop& operator=(const Win32EventLoop&) = delete;

    TimePoint Now() const override;
    void Pump() override;
    // Arms the named waitable timer for the time left, then sleeps until it
    // fires or anything arrives for the thread, and processes what came.
    void WaitForEvents(TimePoint deadline) override;
    std::unique_ptr<IntervalTimer> CreateTimer(std::function<void()> tick) override;
    // Queues the task and posts one message to the loop's window, which every
    // message pump (the main loop, Pump, a modal box) dispatches.
    void Post(std::function<void()> task) override;

    // The waitable timer's name: the executable's base name followed by "Timer".
    const std::string& TimerName() const { return m_timerName; }

private:
    friend class Win32IntervalTimer;
    UINT_PTR Add(Win32IntervalTimer* timer);
    void Remove(UINT_PTR id);
    void RunPosted();
    HWND Window() const { return m_window; }
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    std::string m_timerName;
    std::map<UINT_PTR, Win32IntervalTimer*> m_timers;
    UINT_PTR m_nextId = 1;
    std::deque<std::function<void()>> m_posted;
    bool m_postedMessageQueued = false;
};

}  // namespace tapwell
