#include "platform/qt/QtIntervalTimer.h"

namespace tapwell {

QtIntervalTimer::QtIntervalTimer(std::function<void()> tick) : m_tick(std::move(tick)) {
    // The 10 ms hot-key poll must not stretch to 15 ms as a coarse timer may.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTimeout(); });
}

void QtIntervalTimer::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Restart();
}

bool QtIntervalTimer::Enabled() const { return m_enabled; }

void QtIntervalTimer::SetInterval(Milliseconds interval) {
    m_interval = interval < Milliseconds(0) ? Milliseconds(0) : interval;
    Restart();
}

Milliseconds QtIntervalTimer::Interval() const { return m_interval; }

void QtIntervalTimer::Restart() {
    // Like the window timers it stands for, a change of interval starts the period anew.
    if (m_enabled && m_interval > Milliseconds(0)) {
        m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

void QtIntervalTimer::OnTimeout() {
    if (m_inTick || !m_tick) return;
    m_inTick = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inTick};
    m_tick();
}

}  // namespace tapwell
