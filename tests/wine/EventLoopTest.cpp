// The Win32 event loop: the waitable-timer wait, the interval timers and the message pump.
#include "platform/win32/Win32EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

#include "contracts/EventLoopContract.h"

#include "engine/CountdownWait.h"
#include "engine/HintLine.h"
#include "platform/win32/Win32InputOps.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using contract::EventLoopContract;

// Posts the contract's events as messages to a window of the test's own.
class Win32EventLoopSubject : public contract::EventLoopSubject {
public:
    // Creates a message-only window, which is not shown but takes posted messages and timers. The
    // pointer to this object is stored after creation, so WindowProc sees a null pointer for the
    // messages sent while the window is being made and passes those on.
    Win32EventLoopSubject() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &Win32EventLoopSubject::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TapwellContractEvents";
        // Later subjects register the same name again. That call fails, and the class from the
        // first registration, with the same procedure, serves them.
        RegisterClassExW(&windowClass);
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // Destroying the window also ends its timers, so an action still waiting is not called on a
    // dead object.
    ~Win32EventLoopSubject() override { DestroyWindow(m_window); }

    EventLoop& Loop() override { return m_loop; }
    // One id is the key in the map, the wParam of the posted message and the timer's id, so
    // WindowProc can find the action from wParam in both cases. A delay of zero or less is posted
    // directly, as a timer would add its own minimum delay.
    void Post(Milliseconds delay, std::function<void()> action) override {
        const UINT_PTR id = m_nextId++;
        m_actions[id] = std::move(action);
        if (delay <= 0ms) {
            PostMessageW(m_window, WM_APP, id, 0);
        } else {
            SetTimer(m_window, id, static_cast<UINT>(delay.count()), nullptr);
        }
    }
    Clock::duration Slack() const override { return 2s; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Win32EventLoopSubject*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && (message == WM_APP || message == WM_TIMER)) {
            // A window timer repeats until it is killed; this makes it fire its action once.
            if (message == WM_TIMER) KillTimer(window, wParam);
            auto found = self->m_actions.find(wParam);
            if (found != self->m_actions.end()) {
                // The action is moved out and its entry erased before it runs, so it may post
                // further events, which change the map, without touching its own entry.
                auto action = std::move(found->second);
                self->m_actions.erase(found);
                action();
            }
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    Win32EventLoop m_loop;
    HWND m_window = nullptr;
    std::map<UINT_PTR, std::function<void()>> m_actions;
    UINT_PTR m_nextId = 1;
};

INSTANTIATE_TEST_SUITE_P(Win32, EventLoopContract,
                         ::testing::Values(contract::EventLoopBackend{
                             "Win32", [] { return std::make_unique<Win32EventLoopSubject>(); }}),
                         contract::EventLoopBackendName);

TEST(EventLoopTest, TheWaitLastsItsTime) {
    Win32EventLoop loop;
    ChangeMarks marks;
    StatePart<HintLine> hint(marks, StateChange::Hint);
    bool stop = false;
    // The conditions are told apart by position: the first turns the countdown on, and the third
    // is the stop request. Here the countdown runs and nothing stops the wait.
    WaitView view{loop,
                  hint,
                  [] { return true; },
                  [] { return false; },
                  [&] { return stop; },
                  [] { return false; },
                  [] { return false; }};
    for (double seconds : {0.3, 1.0}) {
        SCOPED_TRACE(seconds);
        const TimePoint start = loop.Now();
        WaitInterval(seconds, view);
        const auto lasted = loop.Now() - start;
        EXPECT_GE(lasted, std::chrono::duration<double>(seconds));
        EXPECT_LT(lasted, std::chrono::duration<double>(seconds) + 5s);          // no runaway wait
        EXPECT_TRUE(hint->text == "0.0" || hint->text == "-0.0") << hint->text;  // counted down to the end
    }
}

TEST(EventLoopTest, TheWaitSleepsOnATimerNamedAfterTheProgram) {
    Win32EventLoop loop;
    EXPECT_EQ(loop.TimerName(), "test_wineTimer");
    bool seenDuringWait = false;
    // This callback is dispatched from inside WaitForEvents, so it looks for the named timer at a
    // moment when the loop is waiting on it.
    auto probe = loop.CreateTimer([&] {
        HANDLE timer = OpenWaitableTimerA(SYNCHRONIZE, FALSE, loop.TimerName().c_str());
        if (timer != nullptr) {
            seenDuringWait = true;
            // Closed at once, because an open handle would keep the timer alive and the check
            // after the wait would then find it.
            CloseHandle(timer);
        }
    });
    probe->SetInterval(20ms);
    probe->SetEnabled(true);
    const TimePoint deadline = loop.Now() + 300ms;
    while (loop.Now() < deadline) loop.WaitForEvents(deadline);
    EXPECT_TRUE(seenDuringWait);
    probe->SetEnabled(false);
    // Between waits nothing holds the timer open.
    EXPECT_EQ(OpenWaitableTimerA(SYNCHRONIZE, FALSE, loop.TimerName().c_str()), nullptr);
}

// Another copy of the program shares the named timer; arming it for later
// must not make this copy's wait outlast its deadline.
TEST(EventLoopTest, ATimerReArmedByAnotherCopyDoesNotLengthenTheWait) {
    Win32EventLoop loop;
    std::atomic<bool> done{false};
    std::thread other([&] {
        // Creating a timer under a name that exists opens that same timer, so both threads hold
        // one object whichever comes first.
        HANDLE shared = CreateWaitableTimerA(nullptr, TRUE, loop.TimerName().c_str());
        while (!done) {
            LARGE_INTEGER due;
            // The due time counts in units of 100 ns, and a negative value is relative:
            // 600,000,000 units are 60 seconds.
            due.QuadPart = -600'000'000LL;  // a minute from now
            SetWaitableTimer(shared, &due, 0, nullptr, nullptr, FALSE);
            Sleep(5);  // fixed: how often the other copy arms it again, all through the wait
        }
        CloseHandle(shared);
    });
    const TimePoint start = loop.Now();
    const TimePoint deadline = start + 500ms;
    while (loop.Now() < deadline) loop.WaitForEvents(deadline);
    const auto lasted = loop.Now() - start;
    // The time is taken before this, so ending the thread does not count. The join comes before
    // the expectations, since the thread uses locals of this test by reference.
    done = true;
    other.join();
    EXPECT_GE(lasted, 500ms);
    // Far below the 60 seconds the other thread keeps setting, so a wait that followed the foreign
    // due time would fail.
    EXPECT_LT(lasted, 10s);
}

TEST(EventLoopTest, AStopRequestEndsALongWaitAtTheNextWake) {
    Win32EventLoop loop;
    ChangeMarks marks;
    StatePart<HintLine> hint(marks, StateChange::Hint);
    bool stop = false;
    WaitView view{loop,
                  hint,
                  [] { return false; },
                  [] { return false; },
                  [&] { return stop; },
                  [] { return false; },
                  [] { return false; }};
    const TimePoint start = loop.Now();
    // Checked at ticks 50 ms apart, the stop is set at the first tick at or after 200 ms. The wait
    // asks for 60 seconds, so ending within 30 shows that the stop cut it short.
    auto escape = loop.CreateTimer([&] {
        if (loop.Now() - start >= 200ms) stop = true;
    });
    escape->SetInterval(50ms);
    escape->SetEnabled(true);
    WaitInterval(60, view);
    EXPECT_TRUE(stop);
    EXPECT_LT(loop.Now() - start, 30s);
    EXPECT_EQ(hint->text, "60.0");  // no countdown shown when it is off
}

// A quit request that arrives while a run pumps messages must still reach the
// main loop, whichever pump took it: the loop's, or the one after keystrokes.
TEST(EventLoopTest, AQuitRequestOutlivesEveryPump) {
    Win32EventLoop loop;
    Win32InputOps input;
    // An empty list of strokes types nothing, which leaves the pumping as the part of
    // SendKeyStrokes under test.
    const std::function<void()> pumps[] = {
        [&] { loop.Pump(); },
        [&] { ASSERT_TRUE(input.SendKeyStrokes({}, true)); },
    };
    for (std::size_t i = 0; i < std::size(pumps); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
        // WM_QUIT is handed out once the queue has no other posted message, so the pump meets
        // WM_APP first and then the quit request.
        PostQuitMessage(7);
        pumps[i]();
        MSG message;
        // The quit request must be in the queue again with its exit code 7, even if the pump took
        // it out. Removing it here leaves the queue empty for the next round.
        ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(message.wParam, 7u);
        EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));  // the other message was handled
    }
}

}  // namespace
}  // namespace tapwell
