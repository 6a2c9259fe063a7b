#pragma once

#include <windows.h>

namespace tapwell {

// Hears Escape the moment it is pressed anywhere on the desktop (a low-level
// keyboard hook) and posts `message` to `window`, so a run stops without
// waiting for the next 100 ms poll. The poll stays as the fallback.
class KeyWatch {
public:
    KeyWatch(HWND window, UINT message);
    ~KeyWatch();
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HHOOK m_hook = nullptr;
};

}  // namespace tapwell
