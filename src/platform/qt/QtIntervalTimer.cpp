#include "platform/qt/QtIntervalTimer.h"

namespace tapwell {

QtIntervalTimer::QtIntervalTimer(std::function<void()> tick) : m_tick(std::move(tick)) {
    // The 10 ms hot-key poll must not stretch to 15 ms as a coarse timer may.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTimeout(); });
}

QtIntervalTimer::~QtIntervalTimer() {
    if (m_destroyed != nullptr) *m_destroyed = true;
}

void QtIntervalTimer::SetEnabled(bool enabled) {
    // Enabling a running timer is no change: its period runs on.
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Restart();
}

bool QtIntervalTimer::Enabled() const { return m_enabled; }

void QtIntervalTimer::SetInterval(Milliseconds interval) {
    if (interval < Milliseconds(0)) interval = Milliseconds(0);
    if (interval == m_interval) return;
    m_interval = interval;
    Restart();
}

Milliseconds QtIntervalTimer::Interval() const { return m_interval; }

void QtIntervalTimer::Restart() {
    // Like the window timers it stands for, a change starts the period anew.
    if (m_enabled && m_interval > Milliseconds(0)) {
        m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

void QtIntervalTimer::OnTimeout() {
    if (m_inTick || !m_tick) return;
    m_inTick = true;
    // The handler may destroy this timer; then nothing of it may be touched.
    bool destroyed = false;
    m_destroyed = &destroyed;
    m_tick();
    if (destroyed) return;
    m_destroyed = nullptr;
    m_inTick = false;
}

}  // namespace tapwell
