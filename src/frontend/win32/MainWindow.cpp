/*
 * Creates the borderless main window, paints its pictures and captions, and turns Windows messages
 * into calls on the application. Positions are kept in design pixels: painting scales the device
 * context, mouse points are converted back before hit testing, and child controls are placed at
 * scaled positions. Mouse input goes by part name to m_gestures, while closing and runs go through
 * m_closing. State comes back through the Show and Refresh methods, which copy it into the
 * controls or mark areas for repainting. The constructor must make the window first, then read its
 * scale, then build and place the controls, because each step uses what the one before it set.
 */
#include "frontend/win32/MainWindow.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <cwchar>
#include <iterator>
#include <string_view>
#include <utility>

#include "app/Lifecycle.h"
#include "app/MenuModel.h"
#include "app/SingleClickEditor.h"
#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "app/Tapwell.h"
#include "app/WindowModel.h"
#include "common/Version.h"
#include "engine/MouseSaver.h"
#include "engine/WindowLayout.h"
#include "options/ColourTheme.h"
#include "options/KeepAlive.h"
#include "options/OptionsMenu.h"
#include "options/SettingsSets.h"
#include "options/StartWithWindows.h"
#include "platform/win32/Win32Text.h"
#include "settings/Step.h"
#include "frontend/win32/DesignUnits.h"
#include "frontend/win32/ControlNames.h"
#include "frontend/win32/GdiArt.h"
#include "frontend/win32/SecondaryWindows.h"

namespace tapwell {
namespace {

namespace wm = window_model;
namespace mm = menu_model;

// AnotherMainWindowAt also recognises the windows of other running copies by this name.
constexpr const wchar_t* kMainClassName = L"TapwellMain";
constexpr UINT kRunMessage = WM_APP + 11;  // wParam 2: the table's run, 3: the single click's
constexpr int kWindowWidth = static_cast<int>(layout::kWindowWidth);

// Subclass ids of the main window's own edit controls.
constexpr UINT_PTR kHintId = 100, kLiveXId = 101, kLiveYId = 102, kSingleFieldId = 110;

// The order of these entries is the Tab order in HandleControl. Arrays such as m_singleFields are
// indexed by the field's enum value instead, so the position in this list must not be used for
// them.
constexpr const auto& kJobPlaces = wm::kJobFields;

// The painted parts by the window model's names.
constexpr std::pair<MainWindow::Part, const char*> kPartNames[] = {
    {MainWindow::Part::Title, "Image18"},
    {MainWindow::Part::Minimise, "Image4"},
    {MainWindow::Part::Close, "Image3"},
    {MainWindow::Part::PosPanel, "Frame1"},
    {MainWindow::Part::OnTop, "Image13"},
    {MainWindow::Part::SinglePanel, "Frame3"},
    {MainWindow::Part::Marker, "Image16"},
    {MainWindow::Part::SmallStart, "Image9"},
    {MainWindow::Part::SmallLoop, "Image11"},
    {MainWindow::Part::Start, "Image5"},
    {MainWindow::Part::Stop, "Image7"},
    {MainWindow::Part::Loop, "Image6"},
    {MainWindow::Part::Background, wm::kWindowName},
};

// A part missing from the table, such as None, gets the window's own name, so the result is never
// null.
const char* NameOf(MainWindow::Part part) {
    for (auto [p, name] : kPartNames) {
        if (p == part) return name;
    }
    return wm::kWindowName;
}

// None and Background have no rectangle of their own to look up. The null makes PartRect return an
// empty rectangle for them, and callers that use the result directly must pass another part.
const wm::Control* ModelOf(MainWindow::Part part) {
    if (part == MainWindow::Part::None || part == MainWindow::Part::Background) return nullptr;
    return &wm::Named(NameOf(part));
}

// A control's place in the window, in design pixels (one of the control bar's
// below a table whose control bar begins at `barTop`).
RECT DesignPlace(const char* name, double barTop = 0) { return ToRect(wm::InWindow(wm::Named(name), barTop)); }

// Writes on a difference alone: setting an edit control's text sends EN_CHANGE and puts the caret
// back at the start, which would disturb someone typing.
void SetText(HWND control, const std::string& text) {
    if (WindowText(control) != text) SetWindowTextW(control, Utf8ToWide(text).c_str());
}

// The right and bottom edges lie outside: with left 10 and right 20, x = 10 is in and x = 20 is
// not, so two parts that touch do not share a pixel.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

MainWindow::MainWindow(Tapwell& app) : m_app(app), m_gestures(app, *this), m_closing(app, *this) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without this style the second press of a double click would arrive as another
    // WM_LBUTTONDOWN, and the WM_LBUTTONDBLCLK case in Handle would not be reached.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &MainWindow::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMainClassName;
    RegisterClassExW(&wc);
    m_font = gdi::SansFont(wm::kWindowFont.pixels, wm::kWindowFont.bold);  // painted: the drawing is scaled
    m_colours.pointer = gdi::CreateWindowCursor();
    // A popup window: no system border or caption; the minimise box lets the
    // task bar minimise and restore it.
    // One row's height until the layout sizes it.
    const int firstHeight = static_cast<int>(std::lround(StepCount::ComputeLayout(1, 1).windowHeight));
    // The last argument hands this object to WindowProc, which stores it at WM_NCCREATE, before
    // this call returns. WS_CLIPCHILDREN keeps Paint, which fills the whole client area, from
    // drawing over the edit controls and the table.
    m_window =
        CreateWindowExW(WS_EX_APPWINDOW, kMainClassName, L"", WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, firstHeight, nullptr, nullptr, instance, this);
    SetControlName(m_window, wm::kWindowName);
    // The density can be asked for once the window exists. 96 dots per inch is scale 1, so 144
    // gives 1.5; a failed query gives 0 and falls back to 1, since a zero scale would shrink every
    // control to nothing.
    m_colours.scale = GetDpiForWindow(m_window) / 96.0;
    if (m_colours.scale <= 0) m_colours.scale = 1.0;
    BuildControls();
    PlaceControls();
    BuildMenus();
    // From here on the calls copy the application's state into the controls, the table and the
    // menus, so all of these must have been built.
    RefreshLayout();
    RefreshMode();
    ShowOnTop();
    ShowSingle();
    m_gestures.ShowMenuState();
}

MainWindow::~MainWindow() {
    // The application loses its window host first, before the handles behind it are destroyed.
    // After an ordinary close WM_DESTROY has already set m_window to null, and the window is not
    // destroyed a second time.
    m_app.SetWindowHost(nullptr);
    if (m_window) DestroyWindow(m_window);
    // DestroyMenu also destroys the submenus attached to a menu, so those made in BuildMenus need
    // no list of their own.
    for (HMENU menu : {m_menu, m_tcMenu, m_noteMenu}) {
        if (menu) DestroyMenu(menu);
    }
    for (HFONT font : {m_font, m_hintFont}) DeleteObject(font);
    if (m_colours.pointer) DestroyCursor(m_colours.pointer);
}

void MainWindow::Show() {
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
}

void MainWindow::BuildControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Makes each edit control at 1 by 1 pixel; PlaceControls gives it its real size and font. The
    // subclass carries this object as its data and an id by which HandleControl tells the controls
    // apart.
    auto edit = [&](const char* name, DWORD style, UINT_PTR id) {
        HWND control = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | style, 0, 0, 1, 1,
                                       m_window, nullptr, instance, nullptr);
        SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
        SetControlName(control, name);
        SetWindowSubclass(control, &MainWindow::ControlProc, id, reinterpret_cast<DWORD_PTR>(this));
        return control;
    };
    m_hint = edit("Text43", ES_READONLY, kHintId);
    m_liveX = edit("Text1", ES_READONLY | WS_BORDER, kLiveXId);
    m_liveY = edit("Text2", ES_READONLY | WS_BORDER, kLiveYId);
    for (const wm::JobFieldPlace& place : kJobPlaces) {
        const auto index = static_cast<size_t>(place.field);
        // The subclass id is the base plus the field's enum value: value 2 gets 110 + 2 = 112, and
        // HandleControl subtracts 110 to get the field back. The field ids must stay the highest,
        // because HandleControl tests for them with `>=`.
        HWND field = edit(place.name, WS_BORDER, kSingleFieldId + index);
        const int maxLength = wm::Named(place.name).maxLength;
        // A length of zero in the model sets no limit and leaves the edit control its own default.
        if (maxLength > 0) SendMessageW(field, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength), 0);
        m_singleFields[index] = field;
        m_singleBacks[index] = static_cast<COLORREF>(wm::kFieldBack);
    }
    // Users hover over the window while they work in another program: its tips show there too.
    m_tip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, instance, nullptr);
    for (const wm::JobFieldPlace& place : kJobPlaces) {
        const char* tip = wm::Named(place.name).tooltip;
        if (!tip) continue;
        std::wstring text = Utf8ToWide(tip);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The first flag says that uId is a window handle and not a number; the second lets the
        // tip watch the field's mouse messages itself, so the message loop need not relay them.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(m_singleFields[static_cast<size_t>(place.field)]);
        tool.lpszText = text.data();  // the tip keeps a copy
        SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The callback reads m_scroll when the wheel turns, not now, so it may be set up before the
    // scroll bar is made below.
    m_table = std::make_unique<StepTableView>(m_window, m_app, m_colours, m_gestures, [this](int delta) {
        if (!IsWindowVisible(m_scroll)) return;
        // One notch is a delta of 120 and moves three rows. Turning the wheel away from the user
        // gives a positive delta, which is subtracted: from position 6, one notch goes to 3.
        const int rows = delta / WHEEL_DELTA * 3;
        ScrollTo(GetScrollPos(m_scroll, SB_CTL) - rows);
    });
    const wm::Rect bar = wm::Named("VScroll1").rect;
    m_scroll = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_VERT, bar.x, bar.y, bar.width, bar.height, m_window,
                               nullptr, instance, nullptr);
    SetControlName(m_scroll, "VScroll1");
    // Topmost first: the scroll bar over the step table, which lies beneath everything.
    SetWindowPos(m_table->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Runs at the start and again after each density change. It works everything out from the model's
// design rectangles and the current scale, so repeated calls add up no rounding errors.
void MainWindow::PlaceControls() {
    if (m_hintFont) DeleteObject(m_hintFont);
    // Controls draw their own text: their fonts are made for the scale.
    const wm::Font hint = wm::Named("Text43").font, live = wm::Named("Text1").font;
    m_hintFont = gdi::SansFont(m_colours.Px(hint.pixels), hint.bold);
    auto liveFonts = std::make_unique<FieldFonts>(m_colours.Px(live.pixels), live.bold);
    auto fieldFonts = std::make_unique<FieldFonts>(m_colours.Px(kFieldFontPixels));
    // Takes a design rectangle and scales it here, so the calls below stay in design pixels. A
    // null font leaves the control's font alone, as for the scroll bar, which shows no text.
    auto place = [this](HWND control, RECT design, HFONT font) {
        const RECT r = m_colours.Px(design);
        SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    place(m_hint, DesignPlace("Text43"), m_hintFont);
    place(m_liveX, DesignPlace("Text1"), liveFonts->Design());
    place(m_liveY, DesignPlace("Text2"), liveFonts->Design());
    for (const wm::JobFieldPlace& job : kJobPlaces) {
        place(m_singleFields[static_cast<size_t>(job.field)], DesignPlace(job.name), fieldFonts->Design());
    }
    // The old fonts go once no control holds them.
    m_liveFonts = std::move(liveFonts);
    m_fieldFonts = std::move(fieldFonts);
    for (HWND live : {m_liveX, m_liveY}) m_liveFonts->Fit(live);
    for (HWND field : m_singleFields) m_fieldFonts->Fit(field);
    place(m_scroll, DesignPlace("VScroll1"), nullptr);
}

void MainWindow::BuildMenus() {
    // Ids start well above zero because PopUp reads 0 as nothing chosen. They run on across all
    // the menus, so an id alone identifies an item.
    UINT nextId = 1000;
    m_menu = CreatePopupMenu();
    m_tcMenu = CreatePopupMenu();
    m_noteMenu = CreatePopupMenu();
    std::map<std::string, HMENU> menus{
        {mm::kMainMenu, m_menu}, {mm::kClickTypeMenu, m_tcMenu}, {mm::kNoteMenu, m_noteMenu}};
    for (const mm::Entry& entry : mm::Entries()) {
        // Left out where it cannot work (Record Steps without a recorder).
        if (!mm::IsShown(entry, m_app)) continue;
        // `at` throws for an unknown menu name, so a submenu's entry must come before the entries
        // that go into it.
        HMENU menu = menus.at(entry.menu);
        const std::wstring caption = Utf8ToWide(entry.caption);
        switch (entry.kind) {
            case mm::Kind::Separator: {
                const UINT id = nextId++;
                AppendMenuW(menu, MF_SEPARATOR, id, nullptr);
                m_items[entry.name] = MenuItem{menu, id, nullptr};
                break;
            }
            case mm::Kind::Submenu: {
                HMENU submenu = CreatePopupMenu();
                AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), caption.c_str());
                menus[entry.name] = submenu;
                // A submenu's heading has no entry pointer, and neither has a separator; PopUp
                // therefore passes over both when it looks for what was chosen.
                m_items[entry.name] = MenuItem{menu, 0, nullptr};
                break;
            }
            case mm::Kind::Item:
            case mm::Kind::CheckItem: {
                const UINT id = nextId++;
                AppendMenuW(menu, MF_STRING, id, caption.c_str());
                // The entry's address is kept, not a copy, so the entries must stay in place for
                // as long as the menu can be used.
                m_items[entry.name] = MenuItem{menu, id, &entry};
                break;
            }
        }
    }
}

void MainWindow::RunMenuEntry(const menu_model::Entry& entry) {
    using menu_model::WindowAction;
    // The handler on the application runs before a window is opened; an entry may have both,
    // either or neither. Actions that need this window, such as opening a dialog owned by it, are
    // in the switch because a handler gets the application alone.
    if (entry.handler) entry.handler(m_app);
    switch (entry.window) {
        case WindowAction::LoadSettings: OpenLoadSetDialog(m_window, m_app, [this] { EndWithoutShutDown(); }); break;
        case WindowAction::ChangeColours: OpenColourSelector(m_window, m_app, [this] { ApplyColours(); }); break;
        case WindowAction::AboutBox: ShowAboutBox(m_window, m_app); break;
        case WindowAction::Tutorial: OpenTutorialWindow(m_window, m_app); break;
        case WindowAction::None: break;
    }
}

void MainWindow::SetMenuCaption(std::string_view name, const std::string& caption) {
    // An item the menu was built without (Record Steps with no recorder).
    const auto found = m_items.find(name);
    if (found == m_items.end()) return;
    const MenuItem& item = found->second;
    const std::wstring text = Utf8ToWide(caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    // The structure's pointer is not const because the same structure serves for reading captions;
    // setting one reads the text and leaves it unchanged. The FALSE below makes the id count as a
    // command id, not as a position.
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(item.menu, item.id, FALSE, &info);
}

void MainWindow::SetMenuChecked(std::string_view name, bool checked) {
    const auto found = m_items.find(name);
    if (found == m_items.end()) return;
    CheckMenuItem(found->second.menu, found->second.id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::PopUpMenu(std::string_view menu) {
    if (menu == mm::kMainMenu) PopUp(m_menu);
    if (menu == mm::kClickTypeMenu) PopUp(m_tcMenu);
    if (menu == mm::kNoteMenu) PopUp(m_noteMenu);
}

void MainWindow::PopUp(HMENU menu) {
    // Checks and captions are brought up to date before the menu shows and again after an entry
    // has run, since the entry may have changed what they reflect.
    m_gestures.ShowMenuState();
    POINT at{};
    GetCursorPos(&at);
    // Windows needs the owner in the foreground, or the menu stays open when the user clicks
    // elsewhere. The empty message posted after the menu belongs to the same known remedy: it
    // makes the next opening work properly.
    SetForegroundWindow(m_window);
    // TPM_RETURNCMD gives the chosen id as the result and sends no WM_COMMAND, so that case in
    // Handle deals with edit controls alone. The result is 0 when the menu is dismissed.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, at.x, at.y, 0, m_window, nullptr));
    PostMessageW(m_window, WM_NULL, 0, 0);
    if (chosen == 0) return;
    for (auto& [name, item] : m_items) {
        if (item.id == chosen && item.entry) {
            RunMenuEntry(*item.entry);
            m_gestures.ShowMenuState();
            return;
        }
    }
}

bool MainWindow::ContainsScreenPoint(ScreenPoint point) const {
    // Any top-level window of this process under the point: the main window,
    // a menu, a dialog.
    HWND under = WindowFromPoint(POINT{point.x, point.y});
    if (!under) return false;
    DWORD process = 0;
    // The window found may be a child such as an edit control, so its top-level window is asked.
    // Comparing processes and not handles is what lets menus and dialogs count as well.
    GetWindowThreadProcessId(GetAncestor(under, GA_ROOT), &process);
    return process == GetCurrentProcessId();
}

void MainWindow::ShowHint() {
    const std::string& text = m_app.State().hint->text;
    // An unchanged hint is not written again, which spares the line a needless repaint.
    if (text == m_shownHint) return;
    m_shownHint = text;
    SetWindowTextW(m_hint, Utf8ToWide(text).c_str());
}

void MainWindow::ShowOnTop() {
    const bool onTop = m_app.State().run->onTop;
    // The z-order is touched on a change alone: repeating HWND_TOPMOST would lift the window over
    // other topmost windows at each refresh.
    if (onTop != m_topmost) {
        m_topmost = onTop;
        SetWindowPos(m_window, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void MainWindow::ShowSingle() {
    const SingleClickState& single = *m_app.State().single;
    // SetText makes the field send EN_CHANGE before it returns. While this flag is set Handle
    // ignores that message, so text coming from the state is not passed back to the editor as if
    // it had been typed.
    m_settingSingleText = true;
    for (const wm::JobFieldPlace& place : kJobPlaces) {
        const auto index = static_cast<size_t>(place.field);
        SetText(m_singleFields[index], JobText(single.job, place.field));
        if (m_fieldFonts) m_fieldFonts->Fit(m_singleFields[index]);
        // The clicks field keeps its normal background whatever its mark says; the other fields
        // turn to the marked colour when theirs is set.
        const bool red = place.field != JobField::Clicks && single.emptyMarks[index];
        const COLORREF back = static_cast<COLORREF>(red ? wm::kMarkedFieldBack : wm::kFieldBack);
        if (back != m_singleBacks[index]) {
            m_singleBacks[index] = back;
            // The new colour takes effect when the field next paints and asks for it through
            // WM_CTLCOLOREDIT, so the field must be invalidated here.
            InvalidateRect(m_singleFields[index], nullptr, TRUE);
        }
    }
    m_settingSingleText = false;
}

void MainWindow::ShowTable() { m_table->Refresh(); }

void MainWindow::ShowLayout() {
    RefreshLayout();
    RefreshMode();
}

void MainWindow::ShowReadOut() {
    SetText(m_liveX, m_app.State().capture->liveX);
    SetText(m_liveY, m_app.State().capture->liveY);
    if (m_liveFonts) {
        m_liveFonts->Fit(m_liveX);
        m_liveFonts->Fit(m_liveY);
    }
}

void MainWindow::RedrawPart(std::string_view part) {
    // A name that is not among the painted parts, such as that of an edit control, redraws
    // nothing.
    for (auto [p, name] : kPartNames) {
        if (part == name) InvalidatePart(p);
    }
}

// Posted, so the caller's work finishes and returns before Close runs and destroys the window.
void MainWindow::CloseSoon() { PostMessageW(m_window, WM_CLOSE, 0, 0); }

// Returns at once; the run starts when the message loop reaches the message, outside whatever
// handler asked for it.
void MainWindow::RunSoon(bool single) { PostMessageW(m_window, kRunMessage, single ? 3 : 2, 0); }

void MainWindow::RefreshLayout() {
    const TableLayout& shown = *m_app.State().layout;
    m_table->ApplyLayout();
    ShowWindow(m_scroll, shown.scrollVisible ? SW_SHOWNA : SW_HIDE);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = 0;
    // The bar's top position is 0; a value v stands for the layout's -v.
    info.nMax = -shown.scrollMax + layout::kScrollPage - 1;
    // A bar's last position is nMax - nPage + 1, so the range is longer by a page less one. With
    // scrollMax -7 and a page of, say, 5, nMax is 7 + 5 - 1 = 11 and the last position 11 - 5 + 1
    // = 7.
    info.nPage = layout::kScrollPage;
    info.nPos = -shown.scrollValue;
    SetScrollInfo(m_scroll, SB_CTL, &info, TRUE);
    // A minimised window has no size worth setting. When it is restored, WM_SIZE calls this method
    // again and the size is set then.
    if (IsIconic(m_window)) return;
    const int height = static_cast<int>(
        std::lround(shown.collapsed ? layout::kCollapsedHeight
                                    : shown.frame5Top + layout::kControlBarHeight + layout::kBelowControlBar));
    const int width = m_colours.Px(kWindowWidth), scaledHeight = m_colours.Px(height);
    RECT now{};
    GetWindowRect(m_window, &now);
    // Resizing sends WM_SIZE, which calls this method again from inside SetWindowPos. The nested
    // call finds the size already right and goes no further, so this comparison is what ends the
    // recursion.
    if (now.right - now.left != width || now.bottom - now.top != scaledHeight) {
        SetWindowPos(m_window, nullptr, 0, 0, width, scaledHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(m_window, nullptr, TRUE);
}

void MainWindow::RefreshMode() {
    // The single-click fields and the step table are enabled in turn: whichever the mode does not
    // use is disabled. Paint reads the same flag to fade the matching pictures, hence the full
    // repaint.
    const bool single = m_app.State().layout->singleMode;
    for (HWND field : m_singleFields) EnableWindow(field, single);
    m_table->SetEnabled(!single);
    SetMenuCaption("OneOrMulti", m_app.Editor().ModeCaption());
    InvalidateRect(m_window, nullptr, TRUE);
}

void MainWindow::StateChanged(StateChanges changes) {
    // The close has destroyed the window; the last posted notices find nothing to draw.
    if (!m_window) return;
    m_gestures.StateChanged(changes);
}

void MainWindow::Minimise() { ShowWindow(m_window, SW_MINIMIZE); }
void MainWindow::RestoreNormal() { ShowWindow(m_window, SW_RESTORE); }
void MainWindow::FocusStepField(int row, StepField field) { m_table->FocusField(row, field); }
void MainWindow::FocusLiveX() { SetFocus(m_liveX); }
void MainWindow::MoveTo(double x, double y) {
    int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
    // Another copy's window already there (two started at once): this one
    // goes a title strip lower and to the right, as desktop programs cascade
    // theirs. The copies take turns, so that both do not look at the same moment.
    HANDLE turn = CreateMutexW(nullptr, FALSE, L"Local\\TapwellPlacesItsWindow");
    // A copy that ended while holding the mutex leaves it abandoned; the wait then still gives
    // ownership, so that counts as held. After two seconds without a turn the window is placed
    // anyway, and the mutex must not be released.
    const bool held = turn != nullptr && WaitForSingleObject(turn, 2000) != WAIT_TIMEOUT;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int step = m_colours.Px(wm::Named("Image18").rect.height);  // the title strip's height
    for (int tries = 0; tries < 32 && AnotherMainWindowAt(left, top); ++tries) {
        // Stops where the next step would push the window out of the work area, even if another
        // copy is at this place. The step, the size and the work area are all in screen pixels: a
        // strip of 20 design pixels at scale 1.5 moves the window by 30.
        if (left + step + Width() > work.right || top + step + Height() > work.bottom) break;
        left += step;
        top += step;
    }
    SetWindowPos(m_window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (held) ReleaseMutex(turn);
    if (turn != nullptr) CloseHandle(turn);
}

bool MainWindow::AnotherMainWindowAt(int left, int top) const {
    struct Search {
        HWND own;
        POINT at;
        bool found;
    } search{m_window, POINT{left, top}, false};
    // The callback captures nothing, as Windows requires a plain function, so the search travels
    // through the LPARAM. It stops at the first visible window of the same class whose top left
    // corner matches exactly; one pixel off does not count.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            RECT r{};
            if (window != s->own && IsWindowVisible(window) && wcscmp(name, kMainClassName) == 0 &&
                GetWindowRect(window, &r) && r.left == s->at.x && r.top == s->at.y) {
                s->found = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
// In screen pixels with the scale already applied, unlike the design rectangles; the same holds
// for Height.
double MainWindow::Width() const {
    RECT r{};
    GetWindowRect(m_window, &r);
    return r.right - r.left;
}
double MainWindow::Height() const {
    RECT r{};
    GetWindowRect(m_window, &r);
    return r.bottom - r.top;
}
void MainWindow::OpenTutorial() { OpenTutorialWindow(m_window, m_app); }
void MainWindow::CloseOtherWindows() { CloseSecondaryWindows(); }

void MainWindow::ApplyColours() {
    const ThemeColours theme = ReadTheme(m_app.Settings());
    m_app.SetThemeFontColour(theme.fontColor);
    // Without a stored theme the colours in use stay as they are. With one, the mask keeps the
    // three colour bytes a COLORREF uses: 0x11223344 becomes 0x223344.
    if (theme.HasTheme()) {
        m_colours.back = static_cast<COLORREF>(theme.BackValue()) & 0xFFFFFF;
        m_colours.text = static_cast<COLORREF>(theme.FontValue()) & 0xFFFFFF;
    }
    m_table->Refresh();
    InvalidateRect(m_window, nullptr, TRUE);
}

// Takes a bar position, which counts up from 0, and hands the editor its negative, as the layout
// counts. With scrollMax -7, a value of 9 is cut to 7 and sent as -7, and -3 becomes 0.
// SetScrollPos sends no WM_VSCROLL, so this does not call itself.
void MainWindow::ScrollTo(int value) {
    const int lowest = -m_app.State().layout->scrollMax;
    value = std::max(0, std::min(value, lowest));
    SetScrollPos(m_scroll, SB_CTL, value, TRUE);
    m_app.Editor().Scroll(-value);
}

void MainWindow::BeginDrag() {
    // The system moves the window while the button stays down.
    ReleaseCapture();
    // Makes the press look like one on a caption, which this window lacks. The call returns when
    // the move is over; capture has to be given up first, or the system could not follow the
    // mouse.
    SendMessageW(m_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void MainWindow::CloseWindow() {
    // Asked again once the run has unwound: the window closes on the next turn.
    if (m_window) PostMessageW(m_window, WM_CLOSE, 0, 0);
}

// Nothing closes this window from outside but WM_CLOSE itself, which a box's
// own loop hands on: there is no box to close for it.
void MainWindow::CloseBoxesAndMenus() {}

void MainWindow::Close() {
    // During a run: the run stops first, and the window closes once it has unwound.
    if (!m_closing.RequestClose()) return;
    CloseSecondaryWindows();
    // WM_DESTROY is handled inside this call: it clears m_window and posts the quit message that
    // ends the loop. Nothing after it may use the handle.
    DestroyWindow(m_window);
}

void MainWindow::EndWithoutShutDown() {
    // A loaded set is in Settings.ini now: nothing may write over it.
    m_closing.EndWithoutShutDown();
}

// In design pixels. The layout's frame5Top places the control bar's parts below the table, so
// their rectangles move as the table grows or shrinks and must be fetched afresh for each use.
RECT MainWindow::PartRect(Part part) const {
    const wm::Control* model = ModelOf(part);
    if (!model) return RECT{};
    return ToRect(wm::InWindow(*model, m_app.State().layout->frame5Top));
}

MainWindow::Part MainWindow::HitTest(int x, int y) const {
    // The most specific first: buttons lie inside panels.
    for (Part part : {Part::Minimise, Part::Close, Part::OnTop, Part::Marker, Part::SmallStart, Part::SmallLoop,
                      Part::Start, Part::Stop, Part::Loop, Part::Title, Part::PosPanel, Part::SinglePanel}) {
        if (Inside(PartRect(part), x, y)) return part;
    }
    return Part::Background;
}

void MainWindow::InvalidatePart(Part part) {
    // Invalidation works in screen pixels, so the design rectangle is scaled first.
    const RECT r = m_colours.Px(PartRect(part));
    InvalidateRect(m_window, &r, FALSE);
}

WindowPart MainWindow::PartAt(LPARAM point) const {
    // The coordinates are read as signed numbers: while the mouse is captured it may be left of or
    // above the window, and -5 read as unsigned would be 65531, far to the right.
    return WindowPart{NameOf(HitTest(m_colours.Design(GET_X_LPARAM(point)), m_colours.Design(GET_Y_LPARAM(point))))};
}

void MainWindow::Paint(HDC dc) {
    RECT client{};
    GetClientRect(m_window, &client);
    // The device context is scaled, so the area is given in design pixels. The extra pixel covers
    // the strip at the right and bottom that rounding could leave unpainted.
    client.right = m_colours.Design(client.right) + 1;
    client.bottom = m_colours.Design(client.bottom) + 1;
    const EngineState& state = m_app.State();
    const bool single = state.layout->singleMode;
    gdi::FillColour(dc, client, m_colours.back);
    gdi::TitleStrip(dc, PartRect(Part::Title));
    const auto pressed = [this](Part part) { return m_gestures.Pressed(NameOf(part)); };
    // Minimise and Close get a picture of their own here while they are held down, drawn over the
    // title strip, so the strip must come first.
    if (pressed(Part::Minimise)) gdi::PressedGlyph(dc, PartRect(Part::Minimise), gdi::Glyph::Minimise);
    if (pressed(Part::Close)) gdi::PressedGlyph(dc, PartRect(Part::Close), gdi::Glyph::Close);
    gdi::PanelBorder(dc, PartRect(Part::PosPanel), Utf8ToWide(ModelOf(Part::PosPanel)->caption).c_str(), m_colours.back,
                     m_colours.text, true);
    gdi::PanelBorder(dc, PartRect(Part::SinglePanel), Utf8ToWide(ModelOf(Part::SinglePanel)->caption).c_str(),
                     m_colours.back, m_colours.text, single);
    HGDIOBJ oldFont = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    for (const wm::Caption& caption : wm::kCaptions) {
        // The POS panel is always enabled; the Single-Click panel in its mode.
        const bool enabled = std::string_view(caption.parent) != "Frame3" || single;
        const wm::Rect panel = wm::Named(caption.parent).rect;
        const std::wstring text = Utf8ToWide(caption.text);
        SetTextColor(dc, enabled ? m_colours.text : static_cast<COLORREF>(wm::kDisabledText));
        // A caption's place is relative to its panel: 5 in a panel at 10 is drawn at 15.
        TextOutW(dc, panel.x + caption.x, panel.y + caption.y, text.c_str(), static_cast<int>(text.size()));
    }
    // The old font goes back before the context is returned, because the destructor cannot
    // properly delete a font still selected into one.
    SelectObject(dc, oldFont);
    gdi::OnTopSwitch(dc, PartRect(Part::OnTop), state.run->onTop);
    if (!m_gestures.MarkerHidden()) gdi::ClickTypeMarker(dc, PartRect(Part::Marker), single, m_colours.back);
    gdi::SmallStart(dc, PartRect(Part::SmallStart), pressed(Part::SmallStart), single, m_colours.back);
    gdi::SmallLoop(dc, PartRect(Part::SmallLoop), state.single->loop, single, m_colours.back);
    // The table's buttons take the opposite of the flag used for the small ones above, so one
    // group is faded whenever the other is not.
    gdi::StartButton(dc, PartRect(Part::Start), pressed(Part::Start), !single, m_colours.back);
    gdi::StopButton(dc, PartRect(Part::Stop), pressed(Part::Stop), !single, m_colours.back);
    gdi::LoopButton(dc, PartRect(Part::Loop), state.run->tableLoop, !single, m_colours.back);
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<MainWindow*>(create->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages come before WM_NCCREATE, when no object is stored yet; they get the default
    // handling.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_window, &ps);
            // BeginPaint gives a context in plain screen pixels, so the scale is set for each
            // painting, before anything is drawn.
            m_colours.ScaleDrawing(dc);
            Paint(dc);
            EndPaint(m_window, &ps);
            return 0;
        }
        // Claims the background is already erased. Paint fills the whole area itself, and erasing
        // it first would make the window flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR: {
            if (LOWORD(lParam) != HTCLIENT || !m_colours.pointer) break;
            const auto over = reinterpret_cast<HWND>(wParam);
            if (over == m_hint) {
                SetCursor(m_colours.pointer);
                return TRUE;
            }
            // A child control passes this message to its parent first. Leaving it to the default
            // handling lets an edit field show its own text cursor.
            if (over != m_window) break;
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(m_window, &at);
            const Part part = HitTest(m_colours.Design(at.x), m_colours.Design(at.y));
            // The other pictures leave the pointer as it is: the standard arrow.
            const bool own = part == Part::Background || part == Part::Title || part == Part::PosPanel ||
                             part == Part::SinglePanel || part == Part::Start || part == Part::Stop ||
                             part == Part::SmallStart;
            SetCursor(own ? m_colours.pointer : LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        case WM_CTLCOLOREDIT:
        // Edit controls that are read-only or disabled send the static message and the others the
        // edit one, so both are needed to colour all the fields.
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            HWND control = reinterpret_cast<HWND>(lParam);
            COLORREF back = static_cast<COLORREF>(wm::kFieldBack), text = static_cast<COLORREF>(wm::kFieldText);
            if (control == m_hint) {
                back = static_cast<COLORREF>(wm::kHintBack);
                text = static_cast<COLORREF>(wm::kHintText);
            }
            for (size_t i = 0; i < m_singleFields.size(); ++i) {
                if (control == m_singleFields[i]) back = m_singleBacks[i];
            }
            if (!IsWindowEnabled(control)) text = static_cast<COLORREF>(wm::kDisabledFieldText);
            SetTextColor(dc, text);
            SetBkColor(dc, back);
            // The brush fills the field around the text and the background colour lies behind the
            // letters; both must be the same, or the text would stand in a box. The system does
            // not delete the brush after use.
            return reinterpret_cast<LRESULT>(m_colours.Brush(back));
        }
        case WM_COMMAND:
            // Typing arrives here; changes made by ShowSingle or by the correction below are
            // skipped through the flag.
            if (HIWORD(wParam) == EN_CHANGE && !m_settingSingleText) {
                HWND control = reinterpret_cast<HWND>(lParam);
                for (const wm::JobFieldPlace& place : kJobPlaces) {
                    HWND field = m_singleFields[static_cast<size_t>(place.field)];
                    if (field != control) continue;
                    const std::string shown = m_app.SingleEditor().FieldChanged(place.field, WindowText(field));
                    // The corrected text ("60") is already stored.
                    if (WindowText(field) != shown) {
                        // Writing the corrected text sends EN_CHANGE again. The flag keeps that
                        // message from calling FieldChanged a second time from within the first.
                        m_settingSingleText = true;
                        SetText(field, shown);
                        m_settingSingleText = false;
                    }
                    if (m_fieldFonts) m_fieldFonts->Fit(field);
                }
            }
            return 0;
        case WM_VSCROLL: {
            if (reinterpret_cast<HWND>(lParam) != m_scroll) return 0;
            // The arithmetic below may give -1 or a value past the end; ScrollTo brings it back
            // into range.
            int value = GetScrollPos(m_scroll, SB_CTL);
            switch (LOWORD(wParam)) {
                case SB_LINEUP: --value; break;
                case SB_LINEDOWN: ++value; break;
                case SB_PAGEUP: value -= layout::kScrollPage; break;
                case SB_PAGEDOWN: value += layout::kScrollPage; break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    SCROLLINFO info{};
                    info.cbSize = sizeof info;
                    // During a drag GetScrollPos still gives the old position, and the message
                    // itself carries just 16 bits, so the thumb's place is asked for in full.
                    info.fMask = SIF_TRACKPOS;
                    GetScrollInfo(m_scroll, SB_CTL, &info);
                    value = info.nTrackPos;
                    break;
                }
                // Other codes, such as the end of a scroll, leave the position alone.
                default: return 0;
            }
            ScrollTo(value);
            return 0;
        }
        case WM_MOUSEWHEEL:
            if (IsWindowVisible(m_scroll)) {
                ScrollTo(GetScrollPos(m_scroll, SB_CTL) - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            m_gestures.Press(PartAt(lParam), message == WM_RBUTTONDOWN ? PointerButton::Right : PointerButton::Left);
            // A button held pressed keeps the pointer until its release.
            if (message == WM_LBUTTONDOWN && m_gestures.Pressed(PartAt(lParam).name)) SetCapture(m_window);
            return 0;
        case WM_LBUTTONDBLCLK:
            m_gestures.DoubleClick(PartAt(lParam), PointerButton::Left);
            // The second press of a double click comes as this message in place of WM_LBUTTONDOWN,
            // so a button held down by it has to take the capture here.
            if (m_gestures.Pressed(PartAt(lParam).name)) SetCapture(m_window);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            // Capture is given up before the release is handled, so that whatever the release sets
            // off finds the mouse free.
            if (GetCapture() == m_window) ReleaseCapture();
            m_gestures.Release(PartAt(lParam), message == WM_RBUTTONUP ? PointerButton::Right : PointerButton::Left);
            return 0;
        case WM_MOUSEMOVE: m_gestures.Move(PartAt(lParam), (wParam & MK_LBUTTON) != 0); return 0;
        // The window has a title while minimised, for the task bar, and an empty one otherwise.
        // SIZE_RESTORED also comes with ordinary size changes, and there RefreshLayout runs within
        // itself.
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                SetWindowTextW(m_window, Utf8ToWide(AppCaption()).c_str());
            } else {
                SetWindowTextW(m_window, L"");
                if (wParam == SIZE_RESTORED) RefreshLayout();
            }
            return 0;
        // Both kinds of run pass through m_closing, the same object Close asks for permission, so
        // that it knows of a run in progress when a close is requested.
        case kRunMessage: m_closing.Run(wParam == 3 ? &Tapwell::Command3_Click : &Tapwell::Command2_Click); return 0;
        // KeyWatch posts this when Escape is pressed anywhere on the desktop.
        case kInputArrivedMessage: m_app.InputArrived(); return 0;
        case WM_DPICHANGED: {
            // Moved to a screen of another density: the system suggests the place.
            m_colours.scale = HIWORD(wParam) / 96.0;
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            // The suggested corner is used but not the suggested size, which RefreshLayout works
            // out from the layout. The new scale must be stored before the calls below, since they
            // all measure by it.
            SetWindowPos(m_window, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            PlaceControls();
            m_table->Rescale();
            RefreshLayout();
            return 0;
        }
        case WM_CLOSE: Close(); return 0;
        case WM_ENDSESSION:
            // Windows is ending the session: no close comes, so the settings are saved here.
            if (wParam) m_closing.EndSession();
            return 0;
        case WM_DESTROY:
            // The null tells StateChanged and CloseWindow that no window is left, and keeps the
            // destructor from destroying it again.
            m_window = nullptr;
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self) {
    return reinterpret_cast<MainWindow*>(self)->HandleControl(control, message, wParam, lParam, id);
}

LRESULT MainWindow::HandleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id) {
    if (id == kHintId) {
        // Only a line to read: it takes no focus, selects nothing and opens no menu of its own.
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_CONTEXTMENU:
            case WM_SETFOCUS: return 0;
            case WM_MOUSEMOVE: m_gestures.Move(WindowPart{"Text43"}, (wParam & MK_LBUTTON) != 0); return 0;
            default: break;
        }
        return DefSubclassProc(control, message, wParam, lParam);
    }
    // The main window does not receive mouse moves over its child controls, so they are reported
    // from here under the control's name. The message then goes on to the edit control, which
    // needs it for selecting text.
    if (message == WM_MOUSEMOVE) {
        const bool leftHeld = (wParam & MK_LBUTTON) != 0;
        if (id == kLiveXId) m_gestures.Move(WindowPart{"Text1"}, leftHeld);
        if (id == kLiveYId) m_gestures.Move(WindowPart{"Text2"}, leftHeld);
        for (const wm::JobFieldPlace& place : kJobPlaces) {
            if (id == kSingleFieldId + static_cast<UINT_PTR>(place.field))
                m_gestures.Move(WindowPart{place.name}, leftHeld);
        }
    }
    if (id >= kSingleFieldId && message == WM_KEYDOWN && wParam == VK_TAB) {
        // Tab and Shift+Tab go round the panel's fields in their order (X, Y,
        // minutes, seconds, clicks), the caret at the start of the next.
        constexpr int kCount = static_cast<int>(std::size(kJobPlaces));
        // The id holds the field's enum value, so its position in the Tab order has to be searched
        // for.
        int at = 0;
        while (at < kCount && static_cast<UINT_PTR>(kJobPlaces[at].field) != id - kSingleFieldId) ++at;
        // Shift+Tab adds one less than the count, which steps back without going negative. With
        // five fields, Tab from 4 gives 5 % 5 = 0, and Shift+Tab from 0 gives 4 % 5 = 4.
        at = (at + (GetKeyState(VK_SHIFT) < 0 ? kCount - 1 : 1)) % kCount;
        HWND next = m_singleFields[static_cast<size_t>(kJobPlaces[at].field)];
        SetFocus(next);
        // The focus may not have moved, for instance to a disabled field; the selection is then
        // left alone.
        if (GetFocus() == next) SendMessageW(next, EM_SETSEL, 0, 0);
        return 0;
    }
    // The message loop turns the Tab key into a character as well. It is swallowed too, or the
    // edit control would get a tab it cannot use.
    if (id >= kSingleFieldId && message == WM_CHAR && wParam == L'\t') return 0;
    if (message == WM_SETFOCUS && id >= kSingleFieldId) {
        const auto field = static_cast<JobField>(id - kSingleFieldId);
        // The edit control handles the focus first, so it already has its caret when the editor
        // hears of it. The clicks field is not reported.
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        if (field != JobField::Clicks) m_app.SingleEditor().FieldGotFocus(field);
        return result;
    }
    // An edit control would open its own copy and paste menu here; the two read-outs show the main
    // menu in its place.
    if (message == WM_CONTEXTMENU && (id == kLiveXId || id == kLiveYId)) {
        PopUp(m_menu);
        return 0;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace tapwell
