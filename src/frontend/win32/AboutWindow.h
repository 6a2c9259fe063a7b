#pragma once

#include "frontend/win32/PopupWindow.h"

namespace tapwell {

class Tapwell;

// "About": the program's name and build, the support mail and web site as
// links, the credits, "Updates" and "OK".
class AboutWindow final : public PopupWindow {
public:
    // The labels' numbers stay clear of the buttons' IDOK and IDCANCEL.
    static constexpr int kTitleId = 106;    // Label6
    static constexpr int kBuildId = 101;    // Label1
    static constexpr int kMailId = 105;     // Label5, a link
    static constexpr int kWebSiteId = 104;  // Label4, a link
    static constexpr int kCreditsId = 111;  // Text1
    static constexpr int kUpdatesId = 113;  // Command3
    static constexpr int kOkId = IDOK;      // Command1

    // The box, not shown yet; null when it cannot be made.
    static AboutWindow* Create(HWND owner, Tapwell& app);

    void OkPressed();
    void UpdatesPressed();
    void WebSiteClicked();  // Label4_Click
    void MailClicked();     // Label5_Click
    bool Underlined(int linkId) const;

private:
    explicit AboutWindow(Tapwell& app) : m_app(app) {}
    HWND AddLabel(int id, const std::string& text, double points, int x, int y, int width = 0, int height = 0);
    void FitLink(HWND link);
    void Underline(HWND link, bool on);
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    Tapwell& m_app;
    HFONT m_linkFont = nullptr;
    HFONT m_linkFontUnderlined = nullptr;
    bool m_underlined[2] = {false, false};  // the mail link, the web site link
    bool m_alwaysUnderlined = false;        // under a theme, the links are always underlined
};

}  // namespace tapwell
