#pragma once

#include <memory>

#include "engine/EventLoop.h"

namespace tapwell {

// The main window's interval timers.
struct EngineTimers {
    std::unique_ptr<IntervalTimer> timer1;    // 50 ms, always on: live pointer read-out
    std::unique_ptr<IntervalTimer> timer2;    // 50 ms, while click detection is on
    std::unique_ptr<IntervalTimer> timer3;    // 100 ms, always on: F12 capture, then F6 pause
    std::unique_ptr<IntervalTimer> timer4;    // 10 ms, while hot keys are on: digit keys
    std::unique_ptr<IntervalTimer> timer5;    // 100 ms, always on: Escape
    std::unique_ptr<IntervalTimer> timer6;    // 100 ms, while a mouse-saver countdown runs
    std::unique_ptr<IntervalTimer> scrSaver;  // 10 ms during a multi-click run with the mouse saver on
};

inline constexpr Milliseconds kLiveInterval{50};
inline constexpr Milliseconds kClickDetectionInterval{50};
inline constexpr Milliseconds kF12Interval{100};
inline constexpr Milliseconds kDigitInterval{10};
inline constexpr Milliseconds kEscapeInterval{100};
inline constexpr Milliseconds kSaverCountdownInterval{100};
inline constexpr Milliseconds kSaverWatchInterval{10};

}  // namespace tapwell
