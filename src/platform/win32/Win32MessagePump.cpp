/*
 * Drains the calling thread's queue without blocking; a quit message's exit code is carried over
 * when it is posted again.
 */
#include "platform/win32/Win32MessagePump.h"

#include <windows.h>

namespace tapwell {

void PumpThreadMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace tapwell
