#include "platform/qt/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

#include "platform/qt/QtIntervalTimer.h"

namespace tapwell {
namespace {

constexpr Milliseconds kLongestLeg = std::chrono::hours(1);

}  // namespace

TimePoint QtEventLoop::Now() const { return Clock::now(); }

void QtEventLoop::Pump() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventLoop::WaitForEvents(TimePoint deadline) {
    for (;;) {
        const auto left = deadline - Now();
        if (left <= Clock::duration::zero()) {
            Pump();
            return;
        }
        // Whole milliseconds, rounded up, so the wake is never before the
        // deadline. Qt's timers count in a 32-bit int, so a far deadline is
        // reached in legs of at most an hour.
        const auto wakeIn = std::min<Milliseconds>(std::chrono::ceil<Milliseconds>(left), kLongestLeg);
        bool deadlineTimerFired = false;
        QTimer deadlineTimer;
        deadlineTimer.setSingleShot(true);
        deadlineTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadlineTimer, &QTimer::timeout, [&] { deadlineTimerFired = true; });
        deadlineTimer.start(wakeIn);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Something else woke us: that is the caller's business. Our own timer
        // woke us: go round again in case the dispatcher's clock ran a little early.
        if (!deadlineTimerFired) return;
    }
}

std::unique_ptr<IntervalTimer> QtEventLoop::CreateTimer(std::function<void()> tick) {
    return std::make_unique<QtIntervalTimer>(std::move(tick));
}

void QtEventLoop::Post(std::function<void()> task) {
    QMetaObject::invokeMethod(&m_context, std::move(task), Qt::QueuedConnection);
}

}  // namespace tapwell
