#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/MenuModel.h"
#include "app/WindowClosing.h"
#include "app/WindowGestures.h"
#include "frontend/win32/Colours.h"
#include "frontend/win32/FieldFonts.h"
#include "frontend/win32/StepTableView.h"

namespace tapwell {

class Tapwell;

// The main window: borderless, with its own painted title bar, the POS panel,
// the Single-Click panel, the step table and the control bar. It draws the
// application's state and hands the pointer's gestures to WindowGestures.
class MainWindow final : public GestureHost, public CloseHost {
public:
    explicit MainWindow(Tapwell& app);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND Handle() const { return m_window; }
    void Show();
    // Start-up and closing (AppSession starts it up once the window is shown).
    WindowClosing& Closing() { return m_closing; }
    // A key or button arrived: posted from the keyboard hook.
    static constexpr UINT kInputArrivedMessage = WM_APP + 10;

    // WindowHost
    void StateChanged(StateChanges changes) override;
    void Minimise() override;
    void RestoreNormal() override;
    void FocusStepField(int row, StepField field) override;
    void FocusLiveX() override;
    void MoveTo(double x, double y) override;
    double Width() const override;
    double Height() const override;
    void OpenTutorial() override;
    void ApplyColours() override;
    void CloseOtherWindows() override;
    bool ContainsScreenPoint(ScreenPoint point) const override;

    // GestureHost
    void PopUpMenu(std::string_view menu) override;
    void BeginDrag() override;
    void RedrawPart(std::string_view part) override;
    void CloseSoon() override;
    void RunSoon(bool single) override;
    void SetMenuCaption(std::string_view item, const std::string& caption) override;
    void SetMenuChecked(std::string_view item, bool checked) override;
    void ShowLayout() override;
    void ShowHint() override;
    void ShowTable() override;
    void ShowOnTop() override;
    void ShowSingle() override;
    void ShowReadOut() override;

    // CloseHost
    void CloseWindow() override;
    void CloseBoxesAndMenus() override;

    // The painted parts of the window that answer the pointer.
    enum class Part {
        None,
        Title,
        Minimise,
        Close,
        PosPanel,
        OnTop,
        SinglePanel,
        Marker,
        SmallStart,
        SmallLoop,
        Start,
        Stop,
        Loop,
        Background
    };

private:
    struct MenuItem {
        HMENU menu = nullptr;
        UINT id = 0;
        const menu_model::Entry* entry = nullptr;  // what it does when chosen; nullptr: nothing
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id);
    void BuildControls();
    // Sizes, places and gives fonts to the controls for the window's scale.
    void PlaceControls();
    void BuildMenus();
    void RunMenuEntry(const menu_model::Entry& entry);
    void Paint(HDC dc);
    Part HitTest(int x, int y) const;
    // The part under a point of the client area (pixels), by its name.
    WindowPart PartAt(LPARAM point) const;
    RECT PartRect(Part part) const;
    void RefreshLayout();
    void RefreshMode();
    void PopUp(HMENU menu);
    // A visible main window of another copy has its top left corner there.
    bool AnotherMainWindowAt(int left, int top) const;
    void Close();
    void EndWithoutShutDown();
    void ScrollTo(int value);
    void InvalidatePart(Part part);

    Tapwell& m_app;
    HWND m_window = nullptr;
    WindowColours m_colours;
    std::unique_ptr<StepTableView> m_table;
    HWND m_hint = nullptr;
    HWND m_liveX = nullptr;
    HWND m_liveY = nullptr;
    HWND m_scroll = nullptr;
    std::array<HWND, 5> m_singleFields{};  // by JobField
    std::array<COLORREF, 5> m_singleBacks{};
    HWND m_tip = nullptr;
    HFONT m_font = nullptr;
    HFONT m_hintFont = nullptr;
    std::unique_ptr<FieldFonts> m_liveFonts;
    std::unique_ptr<FieldFonts> m_fieldFonts;
    HMENU m_menu = nullptr;
    HMENU m_tcMenu = nullptr;
    HMENU m_noteMenu = nullptr;
    std::map<std::string, MenuItem, std::less<>> m_items;
    WindowGestures m_gestures;
    WindowClosing m_closing;
    bool m_settingSingleText = false;
    bool m_topmost = false;
    std::string m_shownHint;
};

}  // namespace tapwell
