#pragma once

#include "support/Tutorial.h"
#include "frontend/win32/PopupWindow.h"

namespace tapwell {

class Tapwell;

// "Simulator": the tutorial beside the main window. It walks through the
// fields of the first step row, marking each in red in the main window.
class TutorialPanel final : public PopupWindow {
public:
    // Clear of IDOK and IDCANCEL, which Enter and Escape send.
    static constexpr int kTextId = 101;   // Label1
    static constexpr int kNextId = 102;   // Command1 "Next->"
    static constexpr int kCloseId = 103;  // Command2 "Close"
    static constexpr int kHelpId = 104;   // Command3 "Help"

    // The window, loaded and placed against the right edge of `mainWindow`
    // at its top, not shown yet; null when it cannot be made.
    static TutorialPanel* Create(HWND mainWindow, Tapwell& app);

    const Tutorial& Steps() const { return m_tutorial; }
    void NextPressed();
    void ClosePressed();
    void HelpPressed();

private:
    TutorialPanel(HWND mainWindow, Tapwell& app);
    bool OnCommand(int id, int code, HWND control) override;
    void Refresh();
    void PlaceBesideMainWindow();

    HWND m_mainWindow;
    Tapwell& m_app;
    Tutorial m_tutorial;
};

}  // namespace tapwell
