#include "frontend/win32/KeyWatch.h"

namespace tapwell {
namespace {

// The hook procedure has no context of its own; one watch runs at a time.
HWND hookWindow = nullptr;
UINT hookMessage = 0;

}  // namespace

KeyWatch::KeyWatch(HWND window, UINT message) {
    hookWindow = window;
    hookMessage = message;
    m_hook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyWatch::Hook, GetModuleHandleW(nullptr), 0);
}

KeyWatch::~KeyWatch() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    hookWindow = nullptr;
}

LRESULT CALLBACK KeyWatch::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        // Posted, not handled here: a hook must return quickly, and the key
        // state the poll reads is up to date once the message arrives.
        if (key->vkCode == VK_ESCAPE && hookWindow) PostMessageW(hookWindow, hookMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace tapwell
