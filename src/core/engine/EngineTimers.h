#pragma once

#include <memory>

#include "engine/EventLoop.h"

namespace tapwell {

// The main window's interval timers, by what each one polls or counts.
struct EngineTimers {
    std::unique_ptr<IntervalTimer> liveReadout;     // 50 ms, always on: the POS read-out
    std::unique_ptr<IntervalTimer> clickDetection;  // 50 ms, while click detection is on
    std::unique_ptr<IntervalTimer> f12AndPause;     // 100 ms, always on: F12 capture, then F6 pause
    std::unique_ptr<IntervalTimer> digitKeys;       // 10 ms, while hot keys are on
    std::unique_ptr<IntervalTimer> escapeKey;       // 100 ms, always on
    std::unique_ptr<IntervalTimer> saverCountdown;  // 100 ms, while a mouse-saver countdown runs
    std::unique_ptr<IntervalTimer> saverWatch;      // 10 ms during a multi-click run with the mouse saver on
    std::unique_ptr<IntervalTimer> recording;       // 20 ms while steps are recorded
};

inline constexpr Milliseconds kLiveInterval{50};
inline constexpr Milliseconds kClickDetectionInterval{50};
inline constexpr Milliseconds kF12Interval{100};
inline constexpr Milliseconds kDigitInterval{10};
inline constexpr Milliseconds kEscapeInterval{100};
inline constexpr Milliseconds kSaverCountdownInterval{100};
inline constexpr Milliseconds kSaverWatchInterval{10};
inline constexpr Milliseconds kRecordingInterval{20};

}  // namespace tapwell
