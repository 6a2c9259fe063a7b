/*
 * Shows the tutorial's current step in a popup with a paragraph label and the Close, Help and next
 * buttons. The steps themselves live in m_tutorial: a click reaches it through OnCommand, and
 * Refresh then copies its text, caption and button visibility into the controls. Refresh finds the
 * controls by id, so Create has to add them before its first call.
 */
#include "frontend/win32/TutorialPanel.h"

#include "app/Tapwell.h"
#include "platform/win32/Win32Text.h"
#include "app/MenuModel.h"

namespace tapwell {

namespace {

constexpr double kTextPoints = 8.25;
constexpr double kSmallestPoints = 6.5;

}  // namespace

TutorialPanel* TutorialPanel::Create(HWND mainWindow, Tapwell& app) {
    auto* panel = new TutorialPanel(mainWindow, app);
    if (!panel->PopupWindow::Create(mainWindow, Utf8ToWide(Tutorial::kCaption), 312, 148)) {
        delete panel;
        return nullptr;
    }
    // SS_NOPREFIX shows an ampersand as it is; the DT_NOPREFIX in Refresh has to match, or the
    // measured text would differ from the drawn one.
    panel->AddControl(L"STATIC", L"", kTextId, SS_LEFT | SS_NOPREFIX, 8, 4, 297, 109);
    panel->AddControl(L"BUTTON", Utf8ToWide(Tutorial::kCloseCaption), kCloseId, BS_PUSHBUTTON | WS_TABSTOP, 4, 120, 65,
                      25);
    panel->AddControl(L"BUTTON", Utf8ToWide(Tutorial::kHelpCaption), kHelpId, BS_PUSHBUTTON | WS_TABSTOP, 172, 120, 65,
                      25);
    // The caption stays blank here because it depends on the step; Refresh fills it in.
    panel->AddControl(L"BUTTON", L"", kNextId, BS_PUSHBUTTON | WS_TABSTOP, 244, 120, 65, 25);
    panel->ApplyStoredTheme(app.Settings());
    panel->m_tutorial.Form_Load();
    panel->PlaceBesideMainWindow();
    panel->Refresh();
    return panel;
}

TutorialPanel::TutorialPanel(HWND mainWindow, Tapwell& app)
    : m_mainWindow(mainWindow),
      m_app(app),
      m_tutorial(app.TutorialFieldMarks(), app.Settings(),
                 [&app](const WriteResult& result) { app.ReportWriteFailure(result); }) {}

void TutorialPanel::PlaceBesideMainWindow() {
    RECT main{};
    if (m_mainWindow == nullptr || !GetWindowRect(m_mainWindow, &main)) return;
    // SWP_NOSIZE makes the two zeros for the size ignored.
    SetWindowPos(Handle(), nullptr, main.right, main.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TutorialPanel::OnCommand(int id, int code, HWND) {
    if (code != BN_CLICKED) return false;
    switch (id) {
        case kNextId: NextPressed(); return true;
        case kCloseId: ClosePressed(); return true;
        case kHelpId: HelpPressed(); return true;
        default: return false;
    }
}

void TutorialPanel::NextPressed() {
    // Once the tutorial is over the window closes, so Refresh must not touch the controls any
    // more.
    if (m_tutorial.Next() == Tutorial::After::CloseWindow) {
        Close();
        return;
    }
    Refresh();
    // The click brought the panel to the front; the marked field is in the main window.
    if (m_mainWindow != nullptr) SetForegroundWindow(m_mainWindow);
}

void TutorialPanel::ClosePressed() {
    m_tutorial.Close();
    Close();
}

void TutorialPanel::HelpPressed() { MakeHelp(m_app).OpenHelp(HelpAndUpdates::kTutorialWindow); }

void TutorialPanel::Refresh() {
    HWND text = Item(kTextId);
    const std::wstring paragraph = Utf8ToWide(m_tutorial.Text());
    SetWindowTextW(text, paragraph.c_str());
    // The longest paragraph must show whole in the label's fixed place.
    RECT place{};
    GetClientRect(text, &place);
    HDC dc = GetDC(text);
    HFONT font = nullptr;
    // Tries 8.25, 8.0 and so on down to 6.5 points until the wrapped paragraph is no taller than
    // the label. If none fits, the 6.5 point font stays chosen, so the label gets a font either
    // way. Steps of 0.25 are exact in binary, so 6.5 itself is tried.
    for (double points = kTextPoints; points >= kSmallestPoints; points -= 0.25) {
        font = Font(L"MS Sans Serif", points, false);
        HGDIOBJ old = SelectObject(dc, font);
        // DT_CALCRECT draws nothing: it wraps at this width and sets bottom to the height needed.
        RECT needed{0, 0, place.right, 0};
        DrawTextW(dc, paragraph.c_str(), static_cast<int>(paragraph.size()), &needed,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        if (needed.bottom <= place.bottom) break;
    }
    ReleaseDC(text, dc);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowTextW(Item(kNextId), Utf8ToWide(m_tutorial.NextCaption()).c_str());
    ShowWindow(Item(kCloseId), m_tutorial.CloseVisible() ? SW_SHOWNA : SW_HIDE);
    ShowWindow(Item(kHelpId), m_tutorial.HelpVisible() ? SW_SHOWNA : SW_HIDE);
}

}  // namespace tapwell
