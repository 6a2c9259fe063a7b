/*
 * Runs timers, posted tasks and timed waits for a thread through one message-only window. Post
 * queues a task and sends that window a message, and WindowProc runs the queue or ticks the timer
 * named by a WM_TIMER id. It finds the loop through a pointer stored in the window, which the
 * destructor clears first. The task queue and timer map have no lock, so they belong to the thread
 * that made the loop.
 */
#include "platform/win32/Win32EventLoop.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/win32/Win32IntervalTimer.h"
#include "platform/win32/Win32MessagePump.h"

namespace tapwell {
namespace {

constexpr const wchar_t* kWindowClass = L"TapwellEventLoop";
constexpr UINT kRunPostedMessage = WM_APP + 1;

std::string ExecutableBaseName() {
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    // A length equal to the buffer's size means the path was cut off, so the fixed name is used
    // rather than a wrong one.
    if (length == 0 || length >= std::size(path)) return "Tapwell";
    return std::filesystem::path(std::wstring(path, length)).stem().string();
}

}  // namespace

Win32EventLoop::Win32EventLoop() : m_timerName(ExecutableBaseName() + "Timer") {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32EventLoop::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // a second loop finds it registered already
    m_window =
        CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32EventLoop::~Win32EventLoop() {
    if (m_window != nullptr) {
        // Messages sent while the window is being destroyed then find a null pointer instead of a
        // half-destroyed loop.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

TimePoint Win32EventLoop::Now() const { return Clock::now(); }

void Win32EventLoop::Pump() { PumpThreadMessages(); }

void Win32EventLoop::WaitForEvents(TimePoint deadline) {
    const auto left = deadline - Now();
    if (left <= Clock::duration::zero()) {
        Pump();  // no sleep, but what is pending is still handled
        return;
    }
    // Waitable timers count in steps of 100 nanoseconds: 5 ms left gives 50,000.
    const auto units = std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10'000'000>>>(left);
    // Another copy of the program shares the named timer and may arm it for
    // another time, so the wait also ends by its own time-out.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // The cap keeps a distant deadline from overflowing the DWORD or becoming INFINITE. Such a
    // wait ends early, after about 24 days.
    const DWORD timeout = static_cast<DWORD>(std::min<long long>(milliseconds, 0x7FFFFFFF));

    HANDLE timer = CreateWaitableTimerA(nullptr, TRUE, m_timerName.c_str());
    DWORD waited;
    if (timer != nullptr) {
        LARGE_INTEGER due;
        // At least one step, because zero is not a relative time.
        due.QuadPart = -std::max<long long>(units.count(), 1);  // negative: relative to now
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
        waited = MsgWaitForMultipleObjects(1, &timer, FALSE, timeout, QS_ALLINPUT);
    } else {
        waited = MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_ALLINPUT);
    }
    (void)waited;
    Pump();
    if (timer != nullptr) CloseHandle(timer);
}

std::unique_ptr<IntervalTimer> Win32EventLoop::CreateTimer(std::function<void()> tick) {
    return std::make_unique<Win32IntervalTimer>(*this, std::move(tick));
}

// The map does not own the timers, so one must be removed before it is destroyed. Ids start at 1
// and count up rather than being reused.
UINT_PTR Win32EventLoop::Add(Win32IntervalTimer* timer) {
    const UINT_PTR id = m_nextId++;
    m_timers[id] = timer;
    return id;
}

void Win32EventLoop::Remove(UINT_PTR id) { m_timers.erase(id); }

void Win32EventLoop::Post(std::function<void()> task) {
    m_posted.push_back(std::move(task));
    // One queued message serves a whole batch of tasks. If posting fails the flag stays false, so
    // the next Post tries again.
    if (!m_postedMessageQueued && m_window != nullptr) {
        m_postedMessageQueued = PostMessageW(m_window, kRunPostedMessage, 0, 0) != 0;
    }
}

void Win32EventLoop::RunPosted() {
    // Cleared before the tasks run, so that a task calling Post queues a fresh message for its own
    // work.
    m_postedMessageQueued = false;
    // Only what was posted before this turn: a task that posts again runs on the next one.
    std::deque<std::function<void()>> due;
    due.swap(m_posted);
    for (auto& task : due) task();
}

LRESULT CALLBACK Win32EventLoop::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunPostedMessage) {
        auto* loop = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (loop != nullptr) loop->RunPosted();
        return 0;
    }
    if (message == WM_TIMER) {
        auto* loop = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (loop != nullptr) {
            auto found = loop->m_timers.find(wParam);
            // A tick still in the queue after its timer was removed finds no entry and is dropped.
            if (found != loop->m_timers.end()) found->second->Tick();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tapwell
