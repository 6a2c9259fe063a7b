#pragma once

#include <functional>

#include "frontend/win32/PopupWindow.h"

namespace tapwell {

class Tapwell;

// "Load Settings...": the settings sets of the program folder in a list, and
// "Load", enabled once one is chosen. Loading a set ends the program.
class LoadSetWindow final : public PopupWindow {
public:
    // Clear of IDOK and IDCANCEL, which Enter and Escape send.
    static constexpr int kListId = 101;  // File1
    static constexpr int kLoadId = 102;  // Command1

    // The window, not shown yet; null when it cannot be made.
    static LoadSetWindow* Create(HWND owner, Tapwell& app, std::function<void()> endProgram);

    void LoadPressed();

private:
    LoadSetWindow(Tapwell& app, std::function<void()> endProgram);
    bool OnCommand(int id, int code, HWND control) override;

    Tapwell& m_app;
    std::function<void()> m_endProgram;
};

}  // namespace tapwell
