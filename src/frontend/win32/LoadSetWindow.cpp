/*
 * Shows the stored settings sets in a small popup and loads the one chosen. Create builds the
 * window and fills the list; a selection there enables the button, and its click comes back
 * through OnCommand to LoadPressed. When the outcome of a load ends the program, the window closes
 * first and the callback given to Create runs last.
 */
#include "frontend/win32/LoadSetWindow.h"

#include "app/Tapwell.h"
#include "options/SettingsSets.h"
#include "platform/win32/Win32Text.h"

namespace tapwell {

LoadSetWindow* LoadSetWindow::Create(HWND owner, Tapwell& app, std::function<void()> endProgram) {
    auto* window = new LoadSetWindow(app, std::move(endProgram));
    // Nothing else holds the object when its window cannot be made, so it is deleted here and the
    // caller gets null.
    if (!window->PopupWindow::Create(owner, L"Load Settings...", 164, 181)) {
        delete window;
        return nullptr;
    }
    HWND list =
        window->AddControl(L"LISTBOX", L"", kListId,
                           LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 8, 8, 149, 136);
    for (const std::string& name : app.Sets().List()) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(name).c_str()));
    }
    HWND load = window->AddControl(L"BUTTON", L"Load", kLoadId, BS_PUSHBUTTON | WS_TABSTOP, 12, 148, 141, 25);
    EnableWindow(load, FALSE);  // until a set is chosen
    window->ApplyStoredTheme(app.Settings());
    return window;
}

LoadSetWindow::LoadSetWindow(Tapwell& app, std::function<void()> endProgram)
    : m_app(app), m_endProgram(std::move(endProgram)) {}

bool LoadSetWindow::OnCommand(int id, int code, HWND) {
    if (id == kListId && code == LBN_SELCHANGE) {
        EnableWindow(Item(kLoadId), TRUE);
        return true;
    }
    if (id == IDCANCEL) {  // Escape closes it, as it does a dialog
        Close();
        return true;
    }
    if (id == kLoadId && code == BN_CLICKED) {
        LoadPressed();
        return true;
    }
    return false;
}

void LoadSetWindow::LoadPressed() {
    HWND list = Item(kListId);
    const LRESULT chosen = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // LoadPressed is public and may be called with no selection; then nothing is loaded.
    if (chosen == LB_ERR) return;
    // LB_GETTEXT writes a closing null, so the buffer is one longer than the text: a name of 5
    // characters gets 6, and the resize cuts it back to the 5 the message returns.
    std::wstring name(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, chosen, 0)) + 1, L'\0');
    name.resize(
        static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, chosen, reinterpret_cast<LPARAM>(name.data()))));
    // The dialog goes before the program says it ends, not after.
    const LoadSetOutcome outcome =
        m_app.Sets().LoadSettingsSet(WideToUtf8(name), [this] { ShowWindow(Handle(), SW_HIDE); });
    if (!EndsProgram(outcome)) return;  // declined or refused: the dialog stays
    // Closing deletes this window: keep what is needed after it.
    std::function<void()> endProgram = m_endProgram;
    Close();
    if (endProgram) endProgram();
}

}  // namespace tapwell
