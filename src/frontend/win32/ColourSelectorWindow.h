#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "options/ColourSelectorModel.h"
#include "frontend/win32/PopupWindow.h"

namespace tapwell {

class Tapwell;

// "Color Selector": pick the text and background colours of all windows from
// a drawn colour field, preview them, store them, or fall back to the default
// or the preset pair. The pictures are painted with GDI on the window itself.
class ColourSelectorWindow final : public PopupWindow {
public:
    // Clear of IDOK and IDCANCEL, which Enter and Escape send.
    static constexpr int kFontOptionId = 110;  // Option1(0)
    static constexpr int kBackOptionId = 111;  // Option1(1)
    static constexpr int kSaveId = 101;        // Command1
    static constexpr int kCloseId = 102;       // Command2
    static constexpr int kDefaultId = 103;     // Command3
    static constexpr int kPresetId = 104;      // Command4

    // Where the pictures are, in client pixels.
    static constexpr RECT kSquare{8, 28, 8 + 261, 28 + 261};      // ColSelection(0)
    static constexpr RECT kStrip{272, 28, 272 + 17, 28 + 261};    // ColSelection(1)
    static constexpr RECT kPreview{300, 44, 300 + 117, 44 + 45};  // ColPreview
    // FontColor(0), BGColor(0), FontColor(1), BGColor(1).
    static constexpr RECT kSwatches[4] = {
        {372, 112, 372 + 45, 112 + 17},
        {372, 132, 372 + 45, 132 + 17},
        {372, 176, 372 + 45, 176 + 17},
        {372, 196, 372 + 45, 196 + 17},
    };

    // `applyToMain` colours the main window again from the stored pair.
    static ColourSelectorWindow* Create(HWND owner, Tapwell& app, std::function<void()> applyToMain);
    ~ColourSelectorWindow() override;

    ColourSelectorModel& Model() { return *m_model; }

private:
    ColourSelectorWindow(Tapwell& app, std::function<void()> applyToMain);
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnPaint(HDC dc) override;
    void DrawPicture(HDC dc, const RECT& place, const std::vector<DWORD>& pixels, int width) const;
    void Pick(ColourField field, POINT at);
    void Preview();
    void Reapply();
    void Repaint(const RECT& place);

    Tapwell& m_app;
    std::function<void()> m_applyToMain;
    std::unique_ptr<ColourSelectorModel> m_model;
    std::vector<DWORD> m_square;  // top-down 32-bit pixels
    std::vector<DWORD> m_strip;
    bool m_dragging = false;
    ColourField m_dragField = ColourField::Square;
};

}  // namespace tapwell
