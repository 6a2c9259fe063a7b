/*
 * Shows message boxes through the system call and builds the input box by hand from a popup window
 * with a few child controls. InputBox owns the state on its stack and runs a nested message loop,
 * while InputBoxProc only records the outcome there and sets a flag that ends the loop. The owner
 * window is disabled for as long as the loop runs. Text is UTF-8 for callers and is converted to
 * wide characters at the Win32 boundary.
 */
#include "win32gui/StandInDialogs.h"

#include "platform/win32/Win32Text.h"
#include "win32gui/ControlNames.h"

namespace tapwell {
namespace {

// The buttons use the standard ids because IsDialogMessage reports Enter and Escape as commands
// with IDOK and IDCANCEL.
constexpr int kOkId = IDOK, kCancelId = IDCANCEL, kEditId = 100;
constexpr int kBoxWidth = 360, kBoxHeight = 150;

struct InputBoxState {
    HWND edit = nullptr;
    bool done = false;
    // Stays empty on cancel or close, so an empty text confirmed with OK can still be told from no
    // answer.
    std::optional<std::wstring> answer;
};

LRESULT CALLBACK InputBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            // Messages sent during creation arrive before InputBox has attached its state.
            if (!state) break;
            if (LOWORD(wParam) == kOkId) {
                const int length = GetWindowTextLengthW(state->edit);
                // One extra character makes room for the terminator that GetWindowTextW writes;
                // the resize below drops it again.
                std::wstring text(static_cast<size_t>(length) + 1, L'\0');
                GetWindowTextW(state->edit, text.data(), length + 1);
                text.resize(static_cast<size_t>(length));
                state->answer = text;
                state->done = true;
                return 0;
            }
            if (LOWORD(wParam) == kCancelId) {
                state->done = true;
                return 0;
            }
            break;
        case WM_CLOSE:
            // Only the flag is set. Passing WM_CLOSE on would destroy the box while InputBox is
            // still using it.
            if (state) state->done = true;
            return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The static initialiser runs once, so the class is registered at the first input box and the name
// reused after that.
const wchar_t* InputBoxClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = InputBoxProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = L"TapwellInputBox";
        RegisterClassW(&wc);
        return L"TapwellInputBox";
    }();
    return name;
}

UINT IconFlags(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Critical: return MB_ICONERROR;
        case MessageIcon::Question: return MB_ICONQUESTION;
        case MessageIcon::Exclamation: return MB_ICONWARNING;
        case MessageIcon::Information: return MB_ICONINFORMATION;
        case MessageIcon::None: break;
    }
    return 0;
}

}  // namespace

DialogAnswer StandInDialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                        MessageIcon icon) {
    // Kinds other than YesNo are shown with a single OK button.
    const UINT kind = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    const int pressed =
        ::MessageBoxW(m_owner, Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(), kind | IconFlags(icon));
    if (buttons == MessageButtons::Ok) return DialogAnswer::Ok;
    return pressed == IDYES ? DialogAnswer::Yes : DialogAnswer::No;
}

std::optional<std::string> StandInDialogs::InputBox(const std::string& prompt, const std::string& title,
                                                    const std::string& defaultText,
                                                    std::optional<DialogPosition> position) {
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (position) {
        x = position->x;
        y = position->y;
    } else {
        // Centres the box on the primary screen: at 1920 x 1080 it lands at (1920 - 360) / 2 = 780
        // and (1080 - 150) / 2 = 465.
        x = (GetSystemMetrics(SM_CXSCREEN) - kBoxWidth) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - kBoxHeight) / 2;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, InputBoxClass(), Utf8ToWide(title).c_str(),
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kBoxWidth, kBoxHeight, m_owner, nullptr,
                               instance, nullptr);
    if (!box) return std::nullopt;
    InputBoxState state;
    SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto child = [&](const wchar_t* cls, const std::wstring& text, DWORD style, int cx, int cy, int w, int h, int id) {
        HWND control = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, cx, cy, w, h, box,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return control;
    };
    child(L"STATIC", Utf8ToWide(prompt), SS_LEFT, 10, 10, 250, 60, -1);
    child(L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 270, 10, 72, 24, kOkId);
    child(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 270, 40, 72, 24, kCancelId);
    state.edit =
        child(L"EDIT", Utf8ToWide(defaultText), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 80, 332, 22, kEditId);
    SetControlName(state.edit, L"InputText");
    // Selects the whole default text, so that typing replaces it.
    SendMessageW(state.edit, EM_SETSEL, 0, -1);

    // Remembered so that an owner already disabled by somebody else is not enabled at the end.
    const bool ownerWasEnabled = m_owner && IsWindowEnabled(m_owner);
    if (ownerWasEnabled) EnableWindow(m_owner, FALSE);
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetFocus(state.edit);
    MSG msg;
    while (!state.done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: the main loop must see the quit request too.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Handles Tab, Enter and Escape for the box. Messages it takes must not be dispatched
        // again.
        if (IsDialogMessageW(box, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is enabled before the box goes. While it is disabled Windows cannot activate it,
    // and another program's window could come to the front.
    if (ownerWasEnabled) EnableWindow(m_owner, TRUE);
    DestroyWindow(box);
    if (m_owner) SetForegroundWindow(m_owner);
    if (!state.answer) return std::nullopt;
    return WideToUtf8(*state.answer);
}

}  // namespace tapwell
