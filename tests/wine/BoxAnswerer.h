#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tapwell::test {

// Acts on the next dialog box the calling thread opens: a thread timer,
// dispatched by the box's own modal loop, looks for a visible dialog-class
// window of the thread and hands it to `act` once it has been open `holdMs`.
class BoxAnswerer {
public:
    static void WhenBoxOpens(std::function<void(HWND box)> act, UINT holdMs = 0) {
        State& state = Current();
        state.act = std::move(act);
        state.holdMs = holdMs;
        state.seen = false;
        if (state.timer == 0) state.timer = SetTimer(nullptr, 0, 5, &BoxAnswerer::Tick);
    }

    // The box's text of a control, as UTF-16.
    static std::wstring TextOf(HWND window) {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    // The first child of a class whose text is `text` (any text when empty).
    static HWND Child(HWND box, const wchar_t* windowClass, const wchar_t* text = nullptr) {
        return FindWindowExW(box, nullptr, windowClass, text);
    }

    static void Press(HWND box, int id) {
        HWND button = GetDlgItem(box, id);
        if (button != nullptr)
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }

private:
    struct State {
        std::function<void(HWND)> act;
        UINT holdMs = 0;
        bool seen = false;
        DWORD seenAt = 0;
        UINT_PTR timer = 0;
    };
    static State& Current() {
        static State state;
        return state;
    }
    static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (IsWindowVisible(window) && std::wstring(name) == L"#32770") {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        State& state = Current();
        if (!state.act) return;
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &BoxAnswerer::FindBox, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr) return;
        if (!state.seen) {
            state.seen = true;
            state.seenAt = GetTickCount();
        }
        if (GetTickCount() - state.seenAt < state.holdMs) return;
        auto act = std::move(state.act);
        state.act = nullptr;
        KillTimer(nullptr, state.timer);
        state.timer = 0;
        act(box);
    }
};

}  // namespace tapwell::test
