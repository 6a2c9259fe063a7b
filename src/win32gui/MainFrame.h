#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/MenuModel.h"
#include "engine/WindowHost.h"
#include "win32gui/Colours.h"
#include "win32gui/FieldFonts.h"
#include "win32gui/StepTablePane.h"

namespace tapwell {

// A forward declaration is enough, because this header only stores a reference and names a pointer
// to member.
class Tapwell;

// The main window: borderless, with its own painted title bar, the POS panel,
// the Single-Click panel, the step table and the control bar. It draws the
// application's state and turns gestures into calls of its handlers.
class MainFrame final : public WindowHost {
public:
    explicit MainFrame(Tapwell& app);
    ~MainFrame() override;
    // Not copyable: a copy would hold the same raw window, font and menu handles as the original.
    MainFrame(const MainFrame&) = delete;
    MainFrame& operator=(const MainFrame&) = delete;

    HWND Handle() const { return m_window; }
    void Show();
    // The program's start-up (the stored settings, AutoStart's run), once the
    // window is on the screen.
    void StartUp();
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
    RECT PartRect(Part part) const;
    void Press(Part part, bool right);
    void Release(Part part);
    void Move(Part part, bool leftHeld);
    void SetHint(const std::string& text);
    void RefreshHint();
    void RefreshOptions();
    void RefreshCounterItem();
    void RefreshSwitches();
    void RefreshLayout();
    void RefreshMode();
    void RefreshSingle();
    void ShowMainMenu();
    void PopUp(HMENU menu);
    void BeginDrag();
    void RunThen(void (Tapwell::*run)());
    void CloseIfAsked();
    // A visible main window of another copy has its top left corner there.
    bool AnotherMainWindowAt(int left, int top) const;
    void Close();
    void EndWithoutShutDown();
    void ScrollTo(int value);
    void InvalidatePart(Part part);
    void SetMenuCaption(const char* name, const std::string& caption);

    // A reference, not ownership: the application object must outlive the window.
    Tapwell& m_app;
    HWND m_window = nullptr;
    WindowColours m_colours;
    // Declared after m_colours, which the pane's constructor takes by reference. Members are
    // destroyed in reverse order, so the pane goes before the colours.
    std::unique_ptr<StepTablePane> m_table;
    HWND m_hint = nullptr;
    HWND m_liveX = nullptr;
    HWND m_liveY = nullptr;
    HWND m_scroll = nullptr;
    // The empty braces set every handle to null, so a field not yet created can be told from a
    // real one.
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
    std::map<std::string, MenuItem> m_items;
    Part m_pressed = Part::None;
    bool m_onTopJustOn = false;
    bool m_loopJustOn = false;
    bool m_singleLoopArmed = false;
    bool m_markerHidden = false;
    bool m_settingSingleText = false;
    bool m_closePending = false;
    bool m_skipShutDown = false;
    bool m_topmost = false;
    std::string m_shownHint;
};

}  // namespace tapwell
