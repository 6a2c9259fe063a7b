#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

#include "engine/InputOps.h"

struct _XDisplay;

namespace tapwell::test {

// Two plain top-level windows side by side on a connection of the test's own,
// each counting the key presses it receives: where typed text went.
class KeyWindows {
public:
    explicit KeyWindows(const std::string& displayName);
    ~KeyWindows();
    KeyWindows(const KeyWindows&) = delete;
    KeyWindows& operator=(const KeyWindows&) = delete;

    bool Connected() const { return m_display != nullptr; }
    // Whether a window manager has taken over the screen, waiting for it up to `timeout`.
    bool WindowManagerRuns(std::chrono::milliseconds timeout);
    // Maps the two windows; they take the focus on a click where the window manager gives it.
    void Open();
    // The middle of window 0 or 1, on the screen.
    ScreenPoint Middle(std::size_t window);
    // The key presses each window got since the last call, until `count` came
    // in all or `timeout` passed.
    std::array<std::size_t, 2> KeysReceived(std::size_t count, std::chrono::milliseconds timeout);

private:
    // Waits a while for the window's MapNotify.
    bool Mapped(unsigned long window);

    _XDisplay* m_display = nullptr;
    std::array<unsigned long, 2> m_windows{};
};

}  // namespace tapwell::test
