#pragma once

#include <QObject>
#include <optional>

#include "engine/EventLoop.h"

namespace tapwell {

// The user-interface thread's event loop on Qt's. Waits sleep in Qt's event
// dispatcher, so they use no processor time and wake for input, timers and
// posted events alike.
class QtEventLoop final : public EventLoop {
public:
    TimePoint Now() const override;
    void Pump() override;
    void WaitForEvents(TimePoint deadline) override;
    void ExpectActionAt(TimePoint when) override { m_actionAt = when; }
    bool ActionReady(TimePoint when) const override { return m_readyFor && *m_readyFor == when; }
    void AwaitAction() override;
    std::unique_ptr<IntervalTimer> CreateTimer(std::function<void()> tick) override;
    void Post(std::function<void()> task) override;

    // Called over and over in the last millisecond before an expected
    // action's deadline, in place of idle spinning: the desktop uses it to
    // keep the display server awake for the action.
    void SetDeadlineWarmUp(std::function<void()> warmUp) { m_warmUp = std::move(warmUp); }

private:
    // Sleeps to the deadline and spins its last fraction of a millisecond,
    // with the warm-up before an action.
    void SleepOut(TimePoint deadline, bool warmUp);

    std::function<void()> m_warmUp;
    TimePoint m_actionAt{};
    // The deadline of an expected action whose wait ended short of it.
    std::optional<TimePoint> m_readyFor;
    // Posted tasks are queued calls on this object, so they die with the loop.
    QObject m_context;
};

}  // namespace tapwell
