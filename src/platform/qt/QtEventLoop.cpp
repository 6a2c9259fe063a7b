#include "platform/qt/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <thread>
#include <utility>

#include "platform/qt/QtIntervalTimer.h"

namespace tapwell {
namespace {

constexpr Milliseconds kLongestLeg = std::chrono::hours(1);
// Qt's timers count whole milliseconds and may fire one late: the loop sleeps
// in them until this close to the deadline, and the rest in one precise sleep.
constexpr Milliseconds kLastStretch{2};
constexpr std::chrono::microseconds kSpunTail{300};
// Before an expected action: the warm-up starts this long before its
// deadline, and none starts closer to it than the last.
constexpr std::chrono::microseconds kWarmUpLead{1000};
constexpr std::chrono::microseconds kLastWarmUp{100};

}  // namespace

TimePoint QtEventLoop::Now() const { return Clock::now(); }

void QtEventLoop::Pump() {
    AwaitAction();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventLoop::WaitForEvents(TimePoint deadline) {
    AwaitAction();
    for (;;) {
        const auto left = deadline - Now();
        if (left <= Clock::duration::zero()) {
            Pump();
            return;
        }
        if (left <= kLastStretch) {
            // Too short for the dispatcher to hit. What is pending is taken
            // first and the rest is slept out, so the caller acts the moment
            // the deadline comes, not a turn of the loop later; what arrives
            // in these last 2 ms waits for the next turn.
            Pump();
            if (deadline == m_actionAt) {
                // The action readies itself now, and sleeps the rest out
                // when it calls AwaitAction: what it does before its input
                // is then not added to every step's wait.
                m_readyFor = deadline;
                return;
            }
            SleepOut(deadline, false);
            return;
        }
        // Whole milliseconds, rounded down, short of the last stretch. Qt's
        // timers count in a 32-bit int, so a far deadline is reached in legs
        // of at most an hour.
        const auto wakeIn = std::min<Milliseconds>(
            std::chrono::floor<Milliseconds>(left - kLastStretch + Milliseconds(1)), kLongestLeg);
        bool deadlineTimerFired = false;
        QTimer deadlineTimer;
        deadlineTimer.setSingleShot(true);
        deadlineTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadlineTimer, &QTimer::timeout, [&] { deadlineTimerFired = true; });
        deadlineTimer.start(wakeIn);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Something else woke us: that is the caller's business. Our own timer
        // woke us: go round again for the last stretch.
        if (!deadlineTimerFired) return;
    }
}

void QtEventLoop::AwaitAction() {
    if (!m_readyFor) return;
    const TimePoint deadline = *std::exchange(m_readyFor, std::nullopt);
    SleepOut(deadline, static_cast<bool>(m_warmUp));
}

void QtEventLoop::SleepOut(TimePoint deadline, bool warmUp) {
    // A sleep ends some tenths of a millisecond late on a busy or virtual
    // machine: sleep to just short of the deadline and spin the rest, a
    // fraction of a millisecond of processor time. Before an action the spin
    // starts earlier and keeps the display server busy too: a server gone
    // idle wakes slowly for the click, and every step's wait would start that
    // much late. No warm-up starts in the last tenth of a millisecond, so
    // none overruns.
    std::this_thread::sleep_until(deadline - (warmUp ? kWarmUpLead : kSpunTail));
    while (Now() < deadline) {
        if (warmUp && deadline - Now() > kLastWarmUp) m_warmUp();
    }
}

std::unique_ptr<IntervalTimer> QtEventLoop::CreateTimer(std::function<void()> tick) {
    return std::make_unique<QtIntervalTimer>(std::move(tick));
}

void QtEventLoop::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(&m_context, std::move(task), Qt::QueuedConnection);
}

}  // namespace tapwell
