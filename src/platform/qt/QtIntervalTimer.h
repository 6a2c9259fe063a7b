#pragma once

#include <QTimer>
#include <functional>

#include "engine/EventLoop.h"

namespace tapwell {

// An interval timer of the main window on a QTimer: it ticks only while Qt's
// event loop runs, and a tick never starts while the previous one is still
// running (a tick that pumps events, or opens a modal box, is not re-entered).
class QtIntervalTimer final : public IntervalTimer {
public:
    explicit QtIntervalTimer(std::function<void()> tick);
    ~QtIntervalTimer() override;
    QtIntervalTimer(const QtIntervalTimer&) = delete;
    QtIntervalTimer& operator=(const QtIntervalTimer&) = delete;

    void SetEnabled(bool enabled) override;
    bool Enabled() const override;
    void SetInterval(Milliseconds interval) override;
    Milliseconds Interval() const override;

private:
    void Restart();
    void OnTimeout();

    QTimer m_timer;
    std::function<void()> m_tick;
    bool m_enabled = false;
    bool m_inTick = false;
    bool* m_destroyed = nullptr;  // set while a tick runs, for a handler that deletes its own timer
    Milliseconds m_interval{0};
};

}  // namespace tapwell
