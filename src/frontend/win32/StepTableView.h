#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ColourWords.h"
#include "app/WindowGestures.h"
#include "engine/WindowHost.h"
#include "frontend/win32/Colours.h"
#include "frontend/win32/FieldFonts.h"

namespace tapwell {

class Tapwell;

class WindowGestures;

// The Multi-Click panel: a child window that lies beneath the other panels.
// Only the rows in sight have edit controls; a pool of them is bound to other
// rows as the table scrolls, so 32768 steps cost the controls of a dozen. The
// step numbers, button squares and typing boxes are painted, not controls.
class StepTableView {
public:
    // The pointer's gestures go to `gestures`; a turn of the wheel over the
    // rows (its delta) to `wheel`, for the scroll bar.
    StepTableView(HWND parent, Tapwell& app, WindowColours& colours, WindowGestures& gestures,
                  std::function<void(int)> wheel);
    StepTableView(const StepTableView&) = delete;
    StepTableView& operator=(const StepTableView&) = delete;

    HWND Handle() const { return m_window; }
    // Fits the visible area to the layout and grows the pool to cover it.
    void ApplyLayout();
    // Binds the pool to the rows in sight and draws them as the state has them.
    void Refresh();
    void FocusField(int row, StepField field);
    // A row's edit control while the row is in sight; null otherwise.
    HWND Field(int row, StepField field) const;
    void SetEnabled(bool enabled);
    // The window's scale changed: new fonts and places for the controls.
    void Rescale();

private:
    struct Slot {
        int row = -1;
        std::array<HWND, 6> fields{};  // by StepField
        std::array<ColourWord, 6> backs{};
    };
    enum class Spot { None, Number, LeftSquare, RightSquare, Typing };
    struct Hit {
        int row = -1;
        Spot spot = Spot::None;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleField(HWND field, UINT message, WPARAM wParam, LPARAM lParam, size_t slot, StepField which);
    void BuildPool(size_t size);
    void Bind(size_t slot, int row);
    void Paint(HDC dc);
    void PaintRow(HDC dc, int row, int y);
    Hit HitTest(int x, int y) const;
    // The part under a point of the pane (pixels), by the window model's name.
    WindowPart PartAt(LPARAM point) const;
    void Move(LPARAM point, bool leftHeld);
    void FieldLeft(StepField which, int row);
    // Tab and Shift+Tab in a field: the focus to the next or previous field.
    void TabFrom(int row, StepField which, bool backwards);
    std::wstring TipText(const Hit& hit) const;
    double Offset() const;
    int FirstVisibleRow() const;
    int RowTop(int row) const;

    HWND m_window = nullptr;
    Tapwell& m_app;
    WindowColours& m_colours;
    WindowGestures& m_gestures;
    std::function<void(int)> m_wheel;
    std::vector<Slot> m_pool;
    bool m_binding = false;  // texts set by Bind are no user's typing
    HWND m_tip = nullptr;    // the notes and the squares' names
    Hit m_tipHit;
    std::wstring m_tipText;
    std::unique_ptr<FieldFonts> m_fieldFonts;
    HFONT m_headingFont = nullptr;
};

}  // namespace tapwell
