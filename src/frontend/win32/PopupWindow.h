#pragma once

#include <windows.h>
// MessageBox is the Dialogs member here, not <windows.h>'s macro (see Win32Dialogs.h).
#undef MessageBox

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "options/ColourTheme.h"

namespace tapwell {

// A top-level window of its own class with child controls, laid out in
// pixels at 96 dots per inch. It deletes itself once destroyed, after telling
// `onGone`, so whoever keeps a pointer to it can forget it.
class PopupWindow {
public:
    virtual ~PopupWindow();
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    HWND Handle() const { return m_window; }
    // Shows it, in front, with the keyboard focus.
    void Show();
    void Close();

    std::function<void()> onGone;

protected:
    PopupWindow() = default;
    // A window with a caption and a close box whose client area is `width` x
    // `height`, owned by `owner` (it stays in front of it and goes with it).
    bool Create(HWND owner, const std::wstring& title, int width, int height);
    HWND AddControl(const wchar_t* windowClass, const std::wstring& text, int id, DWORD style, int x, int y, int width,
                    int height, HFONT font = nullptr);
    // A font of the design: face, size in points, bold. Kept until the window goes.
    HFONT Font(const wchar_t* face, double points, bool bold, bool underline = false);
    HWND Item(int id) const { return GetDlgItem(m_window, id); }

    // The stored colour pair: the window's background and the text of its
    // labels and option boxes take it; buttons, lists, edit fields and
    // pictures keep theirs, and so do the controls given to KeepColours.
    void ApplyTheme(const ThemeColours& theme);
    void ApplyStoredTheme(const SettingsStore& settings) { ApplyTheme(ReadTheme(settings)); }
    void KeepColours(HWND control, COLORREF text);
    // A text colour for labels and option boxes until the theme is applied again.
    void PreviewTextColour(COLORREF text);
    void PreviewBackColour(COLORREF back);

    // What the window does with a message; the rest goes to DefWindowProc.
    virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
    virtual void OnPaint(HDC /*dc*/) {}
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    void PlaceOver(HWND owner);
    void RedrawColours();
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool ColourControl(HWND control, HDC dc, LRESULT& brush);

    HWND m_window = nullptr;
    std::vector<HFONT> m_fonts;
    HFONT m_defaultFont = nullptr;
    HBRUSH m_back = nullptr;
    bool m_themed = false;
    COLORREF m_textColour = 0;
    std::map<HWND, COLORREF> m_kept;
};

// A colour word as GDI takes it: system-palette colours become their colour now.
COLORREF ToColorRef(ColourWord colour);

}  // namespace tapwell
