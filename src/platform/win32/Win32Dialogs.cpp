#include "platform/win32/Win32Dialogs.h"

#include "platform/win32/DialogTemplate.h"
#include "platform/win32/Win32Text.h"

#include <algorithm>

namespace tapwell {

namespace {

UINT IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return 0;
        case MessageIcon::Critical: return MB_ICONERROR;
        case MessageIcon::Question: return MB_ICONQUESTION;
        case MessageIcon::Exclamation: return MB_ICONWARNING;
        case MessageIcon::Information: return MB_ICONINFORMATION;
    }
    return 0;
}

// What the input box's dialog procedure reads and fills in.
struct InputRequest {
    std::wstring prompt;
    std::wstring defaultText;
    std::optional<DialogPosition> position;
    std::wstring answer;
};

// Top left corner that centres `box` on `over` (the work area when there is no owner).
POINT CentredOn(HWND box, HWND over) {
    RECT area{};
    // A hidden owner counts as none, since centring on a window nobody sees would put the box in a
    // seemingly random place.
    if (over == nullptr || !IsWindowVisible(over) || !GetWindowRect(over, &area)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT own{};
    GetWindowRect(box, &own);
    // With a work area from 0 to 1920 and a box 400 wide, left becomes 0 + (1920 - 400) / 2 = 760.
    // A box larger than the area gets a corner outside it.
    return {area.left + ((area.right - area.left) - (own.right - own.left)) / 2,
            area.top + ((area.bottom - area.top) - (own.bottom - own.top)) / 2};
}

// Grows the prompt to the height its text takes, wrapped at its width, and
// moves what lies below it down by as much: a prompt of any number of lines
// shows whole (within the screen's work area).
void FitPrompt(HWND box, const std::wstring& prompt) {
    HWND label = GetDlgItem(box, Win32Dialogs::kPromptId);
    RECT place{};
    GetWindowRect(label, &place);
    MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&place), 2);
    RECT needed{0, 0, place.right - place.left, 0};
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    DrawTextW(dc, prompt.c_str(), static_cast<int>(prompt.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    RECT frame{};
    GetWindowRect(box, &frame);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int room = std::max<int>(0, (work.bottom - work.top) - (frame.bottom - frame.top));
    const int grow = std::min<int>(room, std::max<int>(0, needed.bottom - (place.bottom - place.top)));
    if (grow == 0) return;
    SetWindowPos(label, nullptr, 0, 0, place.right - place.left, place.bottom - place.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {Win32Dialogs::kTextId, IDOK, IDCANCEL}) {
        HWND below = GetDlgItem(box, id);
        RECT r{};
        GetWindowRect(below, &r);
        MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(below, nullptr, r.left, r.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK InputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* request = reinterpret_cast<InputRequest*>(lParam);
            SetWindowLongPtrW(box, DWLP_USER, lParam);
            SetDlgItemTextW(box, Win32Dialogs::kPromptId, request->prompt.c_str());
            FitPrompt(box, request->prompt);
            HWND edit = GetDlgItem(box, Win32Dialogs::kTextId);
            SetWindowTextW(edit, request->defaultText.c_str());
            POINT corner = request->position ? POINT{request->position->x, request->position->y}
                                             : CentredOn(box, GetWindow(box, GW_OWNER));
            SetWindowPos(box, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The default text is selected, so typing replaces it.
            SetFocus(edit);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            return FALSE;  // the focus was set here
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: {
                    auto* request = reinterpret_cast<InputRequest*>(GetWindowLongPtrW(box, DWLP_USER));
                    HWND edit = GetDlgItem(box, Win32Dialogs::kTextId);
                    request->answer = WindowTextWide(edit);
                    EndDialog(box, IDOK);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(box, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

Win32Dialogs::Win32Dialogs(HWND owner) : m_owner(owner) {}

void Win32Dialogs::SetOwner(HWND owner) { m_owner = owner; }

DialogAnswer Win32Dialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                      MessageIcon icon) {
    // Without an owner there is no window for the system to disable, so the task-modal style
    // blocks the thread's other top-level windows instead.
    const UINT style = (buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK) | IconStyle(icon) |
                       (m_owner == nullptr ? MB_TASKMODAL : MB_APPLMODAL) | MB_SETFOREGROUND;
    const int pressed = MessageBoxW(m_owner, Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(), style);
    // Anything but Yes counts as No, including a box that could not be shown.
    if (buttons == MessageButtons::YesNo) return pressed == IDYES ? DialogAnswer::Yes : DialogAnswer::No;
    return DialogAnswer::Ok;
}

std::optional<std::string> Win32Dialogs::InputBox(const std::string& prompt, const std::string& title,
                                                  const std::string& defaultText,
                                                  std::optional<DialogPosition> position) {
    // Prompt above a one-line field, OK and Cancel below on the right.
    DialogTemplate layout(Utf8ToWide(title), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND, 220,
                          74);
    // The static text and the field are created empty and get their texts when the box opens.
    // SS_NOPREFIX shows an ampersand in the prompt as itself instead of underlining the next
    // letter.
    layout.Add(L"STATIC", L"", kPromptId, SS_LEFT | SS_NOPREFIX, 7, 7, 206, 20);
    layout.Add(L"EDIT", L"", kTextId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 30, 206, 14);
    layout.Add(L"BUTTON", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 109, 53, 50, 14);
    // The right edge, 163 + 50 = 213, leaves the same margin of 7 in the width of 220 as the field
    // above.
    layout.Add(L"BUTTON", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 163, 53, 50, 14);
    // It can live on the stack because the call below returns only after the box has closed.
    InputRequest request{Utf8ToWide(prompt), Utf8ToWide(defaultText), position, {}};
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Get(), m_owner, &InputBoxProc,
                                                   reinterpret_cast<LPARAM>(&request));
    // Cancelling and a failure to create the box both give no value, whereas OK on an empty field
    // gives an empty string.
    if (result != IDOK) return std::nullopt;
    return WideToUtf8(request.answer);
}

}  // namespace tapwell
