#include "platform/qt/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/qt/QtIntervalTimer.h"

namespace tapwell {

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
        // Whole milliseconds, rounded up, so the wake is never before the deadline.
        const auto wakeIn = std::chrono::ceil<Milliseconds>(left);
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

}  // namespace tapwell
