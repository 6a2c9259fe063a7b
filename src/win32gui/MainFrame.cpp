#include "win32gui/MainFrame.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <cwchar>
#include <iterator>

#include "app/Lifecycle.h"
#include "app/MenuMarks.h"
#include "app/SingleClickEditor.h"
#include "app/StepCount.h"
#include "app/StepEditor.h"
#include "app/Tapwell.h"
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
#include "support/HelpAndUpdates.h"
#include "win32gui/ControlNames.h"
#include "win32gui/GdiArt.h"
#include "win32gui/SecondaryWindows.h"

namespace tapwell {
namespace {

constexpr const wchar_t* kClassName = L"TapwellMain";
constexpr UINT kRunMessage = WM_APP + 11;  // wParam 2: the table's run, 3: the single click's
constexpr int kWindowWidth = static_cast<int>(layout::kWindowWidth);

// Subclass ids of the main window's own edit controls.
constexpr UINT_PTR kHintId = 100, kLiveXId = 101, kLiveYId = 102, kSingleFieldId = 110;

// One edit field of the Single-Click panel, in design pixels. A maxLength of 0 leaves the
// control's own limit alone. The JobField value is also the index into m_singleFields and
// m_singleBacks, and is added to kSingleFieldId to make the subclass id.
struct JobPlace {
    JobField field;
    const wchar_t* name;
    int x, y, width, maxLength;
};
// In the window: the Single-Click panel sits at 92, 24.
constexpr JobPlace kJobPlaces[] = {
    {JobField::X, L"Text3", 92 + 32, 24 + 16, 25, kMaxPositionChars},
    {JobField::Y, L"Text4", 92 + 32, 24 + 40, 25, kMaxPositionChars},
    {JobField::Minutes, L"Text5", 92 + 88, 24 + 16, 25, 0},
    {JobField::Seconds, L"Text6", 92 + 88, 24 + 40, 25, 0},
    {JobField::Clicks, L"Text7", 92 + 120, 24 + 28, 18, 0},
};

// Reads the text with room for the terminating null, then cuts that off before the conversion to
// UTF-8.
std::string TextOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return WideToUtf8(text);
}

// Writes only a text that differs. SetWindowTextW moves the caret to the start and sends
// EN_CHANGE, which would disturb someone typing in the field.
void SetText(HWND control, const std::string& text) {
    if (TextOf(control) != text) SetWindowTextW(control, Utf8ToWide(text).c_str());
}

// The right and bottom edges lie outside, so neighbouring rectangles share no pixel and an empty
// one contains nothing.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

RECT Box(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

HelpAndUpdates MakeHelp(Tapwell& app) {
    return HelpAndUpdates(app.Services().shell, app.Settings(), [&app] { return app.HelpFile(); });
}

}  // namespace

MainFrame::MainFrame(Tapwell& app) : m_app(app) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Makes the second press of a quick pair arrive as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN;
    // Handle passes it on to Press for the buttons.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &MainFrame::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    m_font = gdi::SansFont(11);  // painted: the drawing is scaled
    m_colours.pointer = gdi::CreateWindowCursor();
    // A popup window: no system border or caption; the minimise box lets the
    // task bar minimise and restore it.
    m_window =
        CreateWindowExW(WS_EX_APPWINDOW, kClassName, L"", WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, 214, nullptr, nullptr, instance, this);
    SetControlName(m_window, L"frmMain");
    m_colours.scale = GetDpiForWindow(m_window) / 96.0;
    // GetDpiForWindow returns 0 when it fails, and Design divides by the scale.
    if (m_colours.scale <= 0) m_colours.scale = 1.0;
    // The order counts. PlaceControls moves what BuildControls made, RefreshLayout needs the table
    // and the scroll bar, and RefreshMode and RefreshOptions change captions of items that
    // BuildMenus must have entered in m_items. RefreshLayout also replaces the unscaled size the
    // window was created with.
    BuildControls();
    PlaceControls();
    BuildMenus();
    RefreshLayout();
    RefreshMode();
    RefreshSwitches();
    RefreshSingle();
    RefreshOptions();
}

MainFrame::~MainFrame() {
    m_app.SetWindowHost(nullptr);
    // Already null when the window was closed in the usual way, since WM_DESTROY clears it.
    if (m_window) DestroyWindow(m_window);
    // Destroying m_menu takes its About submenu along, so that one is not listed.
    for (HMENU menu : {m_menu, m_tcMenu, m_noteMenu}) {
        if (menu) DestroyMenu(menu);
    }
    for (HFONT font : {m_font, m_hintFont}) DeleteObject(font);
    if (m_colours.pointer) DestroyCursor(m_colours.pointer);
}

void MainFrame::Show() {
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
}

void MainFrame::BuildControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Makes a field one pixel in size; PlaceControls gives it its place and font later. No control
    // id is set: the window's messages tell the fields apart by handle, and HandleControl by the
    // subclass id.
    auto edit = [&](const wchar_t* name, DWORD style, UINT_PTR id) {
        HWND control = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | style, 0, 0, 1, 1,
                                       m_window, nullptr, instance, nullptr);
        SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
        SetControlName(control, name);
        SetWindowSubclass(control, &MainFrame::ControlProc, id, reinterpret_cast<DWORD_PTR>(this));
        return control;
    };
    m_hint = edit(L"Text43", ES_READONLY, kHintId);
    m_liveX = edit(L"Text1", ES_READONLY | WS_BORDER, kLiveXId);
    m_liveY = edit(L"Text2", ES_READONLY | WS_BORDER, kLiveYId);
    for (const JobPlace& place : kJobPlaces) {
        const auto index = static_cast<size_t>(place.field);
        HWND field = edit(place.name, WS_BORDER, kSingleFieldId + index);
        if (place.maxLength > 0) SendMessageW(field, EM_SETLIMITTEXT, static_cast<WPARAM>(place.maxLength), 0);
        m_singleFields[index] = field;
        // The colour WM_CTLCOLOREDIT paints the field with. RefreshSingle compares against it and
        // repaints only on a change.
        m_singleBacks[index] = static_cast<COLORREF>(kNavy);
    }
    // Users hover over the window while they work in another program: its tips show there too.
    m_tip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, instance, nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is named by its window handle, and the tip control listens to that window's mouse
    // messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(m_singleFields[static_cast<size_t>(JobField::Clicks)]);
    tool.lpszText = const_cast<wchar_t*>(L"# of clicks");
    SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    m_table = std::make_unique<StepTablePane>(
        m_window, m_app, m_colours,
        TablePaneCallbacks{[this](const std::string& t) { SetHint(t); }, [this] { BeginDrag(); },
                           [this] { ShowMainMenu(); }, [this] { PopUp(m_noteMenu); }, [this] { RefreshCounterItem(); },
                           [this](int delta) {
                               if (!IsWindowVisible(m_scroll)) return;
                               // One wheel notch is 120, so it moves three rows; a turn towards
                               // the user is negative and, being subtracted, scrolls down.
                               const int rows = delta / WHEEL_DELTA * 3;
                               ScrollTo(GetScrollPos(m_scroll, SB_CTL) - rows);
                           }});
    m_scroll =
        CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | SBS_VERT, 236, 110, 9,
                        static_cast<int>(std::lround(layout::kViewHeight)), m_window, nullptr, instance, nullptr);
    SetControlName(m_scroll, L"VScroll1");
    // Topmost first: the scroll bar over the step table, which lies beneath everything.
    SetWindowPos(m_table->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Gives the controls their places and fonts for the current scale. It runs once at the start and
// again whenever the window's dots per inch change, so it must not assume that the fonts are new.
void MainFrame::PlaceControls() {
    if (m_hintFont) DeleteObject(m_hintFont);
    // Controls draw their own text: their fonts are made for the scale.
    m_hintFont = gdi::SansFont(m_colours.Px(10));
    // The new sets are held in local variables while the controls still use the old ones.
    // Assigning them to the members further down deletes the old fonts, so that has to come after
    // the calls to `place`.
    auto liveFonts = std::make_unique<FieldFonts>(m_colours.Px(12), true);
    auto fieldFonts = std::make_unique<FieldFonts>(m_colours.Px(12));
    auto place = [this](HWND control, RECT design, HFONT font) {
        const RECT r = m_colours.Px(design);
        SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    place(m_hint, Box(6 + 116, -4 + 11, 69, 13), m_hintFont);
    place(m_liveX, Box(8 + 32, 24 + 16, 35, 19), liveFonts->Design());
    place(m_liveY, Box(8 + 32, 24 + 40, 35, 19), liveFonts->Design());
    for (const JobPlace& job : kJobPlaces) {
        place(m_singleFields[static_cast<size_t>(job.field)], Box(job.x, job.y, job.width, 19), fieldFonts->Design());
    }
    // The old fonts go once no control holds them.
    m_liveFonts = std::move(liveFonts);
    m_fieldFonts = std::move(fieldFonts);
    // `place` has set the design size again; a long value needs its smaller font back.
    for (HWND live : {m_liveX, m_liveY}) m_liveFonts->Fit(live);
    for (HWND field : m_singleFields) m_fieldFonts->Fit(field);
    place(m_scroll, Box(236, 110, 9, static_cast<int>(std::lround(layout::kViewHeight))), nullptr);
}

// Builds the three menus and enters each item in m_items under a name. RefreshOptions and
// SetMenuCaption find items by that name, and PopUp finds them by id, so both must be unique over
// all the menus.
void MainFrame::BuildMenus() {
    UINT nextId = 1000;
    auto add = [&](HMENU menu, const char* name, const char* caption, std::function<void()> action) {
        // Ids go up from 1000 through all the menus and are never 0, which TrackPopupMenu returns
        // when nothing was chosen.
        const UINT id = nextId++;
        AppendMenuW(menu, MF_STRING, id, Utf8ToWide(caption).c_str());
        m_items[name] = MenuItem{menu, id, std::move(action)};
    };
    auto separator = [&](HMENU menu, const char* name) {
        const UINT id = nextId++;
        AppendMenuW(menu, MF_SEPARATOR, id, nullptr);
        // A separator has an empty action, so PopUp would pass over it.
        m_items[name] = MenuItem{menu, id, {}};
    };
    m_menu = CreatePopupMenu();
    add(m_menu, "OneOrMulti", "Enable Single Click Feature", [this] { m_app.Editor().OneOrMulti_Click(); });
    separator(m_menu, "linechar10");
    add(m_menu, "SetSteps", "Change # of Steps", [this] { m_app.Steps().SetSteps_Click(); });
    separator(m_menu, "linechar1");
    add(m_menu, "loadset", "Load Settings",
        [this] { OpenLoadSetDialog(m_window, m_app, [this] { EndWithoutShutDown(); }); });
    add(m_menu, "saveset", "Save Settings",
        [this] { m_app.Sets().SaveSettingsSet(SettingsSetValues::From(m_app.State())); });
    separator(m_menu, "linechar2");
    add(m_menu, "showcount", "Show countdown", [this] { m_app.Options().showcount_Click(); });
    add(m_menu, "smoothpointer", "Smooth pointer scroll", [this] { m_app.Options().smoothpointer_Click(); });
    add(m_menu, "StartMin", "Minimize on START", [this] { m_app.Options().StartMin_Click(); });
    add(m_menu, "mousesaver", "MouseSaver", [this] { m_app.mousesaver_Click(); });
    add(m_menu, "savertol", "Mouse saver tolerance\u2026", [this] { m_app.Options().SaverTolerance_Click(); });
    add(m_menu, "jitterpx", "Random offset\u2026", [this] { m_app.Options().RandomOffset_Click(); });
    add(m_menu, "jitterpct", "Random timing\u2026", [this] { m_app.Options().RandomTiming_Click(); });
    separator(m_menu, "linechar3");
    add(m_menu, "CD", "Click Detection Enabled", [this] { m_app.CD_Click(); });
    // The item is left out when steps cannot be recorded, which is why RefreshOptions looks names
    // up with find and not with at.
    if (m_app.CanRecordSteps()) add(m_menu, "recsteps", "Record Steps", [this] { m_app.RecordSteps_Click(); });
    add(m_menu, "eht", "Enable HotKeys", [this] { m_app.eht_Click(); });
    add(m_menu, "KA", "Keep Alive!", [this] { m_app.KeepAlivePage().KA_Click(); });
    separator(m_menu, "linechar4");
    add(m_menu, "sww", "Start with Windows", [this] { m_app.StartWithWindowsItem().sww_Click(); });
    add(m_menu, "as1", "AutoStart", [this] { m_app.Options().as1_Click(); });
    add(m_menu, "errlog", "Error Logging", [this] { m_app.Options().errlog_Click(); });
    separator(m_menu, "linechar5");
    add(m_menu, "changecolors", "Change Colors",
        [this] { OpenColourSelector(m_window, m_app, [this] { ApplyColours(); }); });
    separator(m_menu, "linechar9");
    add(m_menu, "totclicks", "Total Clicks: ", [this] { m_app.Options().totclicks_Click(); });
    separator(m_menu, "linechar6");
    HMENU about = CreatePopupMenu();
    AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(about), L"About");
    // The entry that opens the submenu has no id of its own; 0 can never match in PopUp.
    m_items["ab"] = MenuItem{m_menu, 0, {}};
    add(about, "AboutForm", "About", [this] { ShowAboutBox(m_window, m_app); });
    add(about, "sim", "Simulator", [this] { OpenTutorialWindow(m_window, m_app); });
    separator(about, "linechar8");
    add(about, "Help", "Help", [this] { MakeHelp(m_app).Help_Click(); });
    add(about, "cfu", "Check for Updates...", [this] { MakeHelp(m_app).cfu_Click(); });

    m_tcMenu = CreatePopupMenu();
    add(m_tcMenu, "rctc", "Right Click", [this] { m_app.SingleEditor().RightClick_Click(); });
    add(m_tcMenu, "lctc", "Left Click", [this] { m_app.SingleEditor().LeftClick_Click(); });
    add(m_tcMenu, "sttc", "Send Text", [this] { m_app.SingleEditor().SendText_Click(); });

    m_noteMenu = CreatePopupMenu();
    add(m_noteMenu, "AddNote", "Add Note", [this] { m_app.Editor().AddNote_Click(); });
}

// Changes only the text and leaves the check mark and id as they are. The name must have been
// added by BuildMenus: `at` throws for an unknown one.
void MainFrame::SetMenuCaption(const char* name, const std::string& caption) {
    const MenuItem& item = m_items.at(name);
    const std::wstring text = Utf8ToWide(caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(item.menu, item.id, FALSE, &info);
}

// Shows a menu at the pointer, waits for the choice and runs its action directly. TPM_RETURNCMD
// returns the id, so no WM_COMMAND is sent for it. Marks and captions are refreshed before the
// menu opens and again after the action, which may have changed them.
void MainFrame::PopUp(HMENU menu) {
    RefreshOptions();
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground a popup menu stays open when the user clicks outside it. The empty
    // message posted afterwards belongs to the same rule and lets the next menu open properly.
    SetForegroundWindow(m_window);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN, at.x, at.y, 0, m_window, nullptr));
    PostMessageW(m_window, WM_NULL, 0, 0);
    if (chosen == 0) return;
    for (auto& [name, item] : m_items) {
        if (item.id == chosen && item.action) {
            item.action();
            RefreshOptions();
            return;
        }
    }
}

void MainFrame::ShowMainMenu() { PopUp(m_menu); }

bool MainFrame::ContainsScreenPoint(ScreenPoint point) const {
    // Any top-level window of this process under the point: the main window,
    // a menu, a dialog.
    HWND under = WindowFromPoint(POINT{point.x, point.y});
    if (!under) return false;
    DWORD process = 0;
    // The window found may be a child control, so its top-level window is asked for the process.
    GetWindowThreadProcessId(GetAncestor(under, GA_ROOT), &process);
    return process == GetCurrentProcessId();
}

void MainFrame::RefreshCounterItem() { SetMenuCaption("totclicks", m_app.Options().TotalClicksCaption()); }

void MainFrame::RefreshOptions() {
    const EngineState& state = m_app.State();
    for (const MenuMark& mark : MenuMarks(state)) {
        // An item the menu was built without (Record Steps with no recorder).
        const auto found = m_items.find(mark.item);
        if (found == m_items.end()) continue;
        const MenuItem& item = found->second;
        CheckMenuItem(item.menu, item.id, MF_BYCOMMAND | (mark.checked ? MF_CHECKED : MF_UNCHECKED));
    }
    for (const MenuCaption& item : MenuCaptions(state)) SetMenuCaption(item.item, item.caption);
    SetMenuCaption("OneOrMulti", m_app.Editor().ModeCaption());
}

// Hands the text to the application and shows what the state then holds, so the line on screen
// follows the state and not the argument.
void MainFrame::SetHint(const std::string& text) {
    m_app.ShowHint(text);
    RefreshHint();
}

void MainFrame::RefreshHint() {
    const std::string& text = m_app.State().hint->text;
    // Move asks for a hint with each mouse movement; leaving early keeps the line from being
    // written and redrawn every time.
    if (text == m_shownHint) return;
    m_shownHint = text;
    SetWindowTextW(m_hint, Utf8ToWide(text).c_str());
}

// Brings the ON TOP and LOOP pictures, START and STOP up to date with the run state. The window's
// place in the stacking order is changed only when the switch differs from m_topmost, so other
// refreshes do not raise it above its neighbours.
void MainFrame::RefreshSwitches() {
    const bool onTop = m_app.State().run->onTop;
    if (onTop != m_topmost) {
        m_topmost = onTop;
        SetWindowPos(m_window, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    InvalidatePart(Part::OnTop);
    InvalidatePart(Part::Loop);
    InvalidatePart(Part::Start);
    InvalidatePart(Part::Stop);
}

void MainFrame::RefreshSingle() {
    const SingleClickState& single = *m_app.State().single;
    // SetText makes the fields send EN_CHANGE. The flag tells the WM_COMMAND case that the program
    // wrote the text, so it is not reported back as typing.
    m_settingSingleText = true;
    for (const JobPlace& place : kJobPlaces) {
        const auto index = static_cast<size_t>(place.field);
        SetText(m_singleFields[index], JobText(single.job, place.field));
        if (m_fieldFonts) m_fieldFonts->Fit(m_singleFields[index]);
        // The clicks field is never marked red, and as it is tested first, emptyMarks is not read
        // at its index.
        const bool red = place.field != JobField::Clicks && single.emptyMarks[index];
        const COLORREF back = static_cast<COLORREF>(red ? kRed : kNavy);
        if (back != m_singleBacks[index]) {
            m_singleBacks[index] = back;
            InvalidateRect(m_singleFields[index], nullptr, TRUE);
        }
    }
    m_settingSingleText = false;
    // With the loop off, the next click on it has to start from the beginning again; see Release.
    if (!single.loop) m_singleLoopArmed = false;
    InvalidatePart(Part::SmallLoop);
    InvalidatePart(Part::SmallStart);
}

// Fits the table, the scroll bar and the window's height to the layout in the state. Changing the
// size sends WM_SIZE, which calls this method a second time; that pass finds the size right and
// goes no deeper.
void MainFrame::RefreshLayout() {
    const TableLayout& shown = *m_app.State().layout;
    m_table->ApplyLayout();
    ShowWindow(m_scroll, shown.scrollVisible ? SW_SHOWNA : SW_HIDE);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = 0;
    // The bar's top position is 0; a value v stands for the layout's -v.
    info.nMax = -shown.scrollMax + 9;
    info.nPage = 10;
    // A layout value of -5 puts the bar at 5.
    info.nPos = -shown.scrollValue;
    SetScrollInfo(m_scroll, SB_CTL, &info, TRUE);
    // A minimised window must keep its small size. WM_SIZE calls this method again when it is
    // restored.
    if (IsIconic(m_window)) return;
    const int height = static_cast<int>(
        std::lround(shown.collapsed ? layout::kCollapsedHeight
                                    : shown.frame5Top + layout::kControlBarHeight + layout::kBelowControlBar));
    const int width = m_colours.Px(kWindowWidth), scaledHeight = m_colours.Px(height);
    RECT now{};
    GetWindowRect(m_window, &now);
    if (now.right - now.left != width || now.bottom - now.top != scaledHeight) {
        SetWindowPos(m_window, nullptr, 0, 0, width, scaledHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(m_window, nullptr, TRUE);
}

// Exactly one half of the window takes input: the Single-Click fields in single mode, the step
// table otherwise. The painted buttons follow the same flag in Press and Paint.
void MainFrame::RefreshMode() {
    const bool single = m_app.State().layout->singleMode;
    for (HWND field : m_singleFields) EnableWindow(field, single);
    m_table->SetEnabled(!single);
    SetMenuCaption("OneOrMulti", m_app.Editor().ModeCaption());
    InvalidateRect(m_window, nullptr, TRUE);
}

// Refreshes what the flags name and reads the values from the state, so several changes can be put
// in one notice. Methods called here only show things; the engine state is the one source.
void MainFrame::StateChanged(StateChanges changes) {
    // The close has destroyed the window; the last posted notices find nothing to draw.
    if (!m_window) return;
    // Rows and panels first: the other parts draw into them.
    if (changes.Has(StateChange::Layout)) {
        RefreshLayout();
        RefreshMode();
    }
    if (changes.Has(StateChange::Hint)) RefreshHint();
    // Refresh redoes the whole table, so these three kinds of change share one call.
    if (changes.Has(StateChange::Table) || changes.Has(StateChange::StepColours) || changes.Has(StateChange::Marks)) {
        m_table->Refresh();
    }
    if (changes.Has(StateChange::Run)) {
        RefreshSwitches();
        RefreshCounterItem();
    }
    if (changes.Has(StateChange::Single)) RefreshSingle();
    if (changes.Has(StateChange::Options) || changes.Has(StateChange::Single) || changes.Has(StateChange::Saver)) {
        RefreshOptions();
    }
    // Only texts that changed are written, but the fonts are fitted each time, as a new value can
    // be longer or shorter.
    if (changes.Has(StateChange::Capture)) {
        SetText(m_liveX, m_app.State().capture->liveX);
        SetText(m_liveY, m_app.State().capture->liveY);
        if (m_liveFonts) {
            m_liveFonts->Fit(m_liveX);
            m_liveFonts->Fit(m_liveY);
        }
    }
}

void MainFrame::Minimise() { ShowWindow(m_window, SW_MINIMIZE); }
void MainFrame::RestoreNormal() { ShowWindow(m_window, SW_RESTORE); }
void MainFrame::FocusStepField(int row, StepField field) { m_table->FocusField(row, field); }
void MainFrame::FocusLiveX() { SetFocus(m_liveX); }
void MainFrame::MoveTo(double x, double y) {
    int left = static_cast<int>(std::lround(x)), top = static_cast<int>(std::lround(y));
    // Another copy's window already there (two started at once): this one
    // goes a title strip lower and to the right, as desktop programs cascade
    // theirs. The copies take turns, so that both do not look at the same moment.
    HANDLE turn = CreateMutexW(nullptr, FALSE, L"Local\\TapwellPlacesItsWindow");
    const bool held = turn != nullptr && WaitForSingleObject(turn, 2000) != WAIT_TIMEOUT;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int step = m_colours.Px(24);
    for (int tries = 0; tries < 32 && AnotherMainWindowAt(left, top); ++tries) {
        if (left + step + Width() > work.right || top + step + Height() > work.bottom) break;
        left += step;
        top += step;
    }
    SetWindowPos(m_window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (held) ReleaseMutex(turn);
    if (turn != nullptr) CloseHandle(turn);
}

bool MainFrame::AnotherMainWindowAt(int left, int top) const {
    struct Search {
        HWND own;
        POINT at;
        bool found;
    } search{m_window, POINT{left, top}, false};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            RECT r{};
            if (window != s->own && IsWindowVisible(window) && wcscmp(name, kClassName) == 0 &&
                GetWindowRect(window, &r) && r.left == s->at.x && r.top == s->at.y) {
                s->found = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
double MainFrame::Width() const {
    RECT r{};
    GetWindowRect(m_window, &r);
    return r.right - r.left;
}
double MainFrame::Height() const {
    RECT r{};
    GetWindowRect(m_window, &r);
    return r.bottom - r.top;
}
void MainFrame::OpenTutorial() { OpenTutorialWindow(m_window, m_app); }
void MainFrame::CloseOtherWindows() { CloseSecondaryWindows(); }

// Reads the stored theme again and repaints with it. When no theme is stored, m_colours keeps the
// pair it has. The table is refreshed as well, because it was given m_colours and the theme's font
// colour may have changed.
void MainFrame::ApplyColours() {
    const ThemeColours theme = ReadTheme(m_app.Settings());
    m_app.SetThemeFontColour(theme.fontColor);
    if (theme.HasTheme()) {
        // A COLORREF uses the low three bytes; the mask clears whatever the stored value has above
        // them.
        m_colours.back = static_cast<COLORREF>(theme.BackValue()) & 0xFFFFFF;
        m_colours.text = static_cast<COLORREF>(theme.FontValue()) & 0xFFFFFF;
    }
    m_table->Refresh();
    InvalidateRect(m_window, nullptr, TRUE);
}

// Limits the position to the bar's range, moves the bar and gives the editor the negated value.
// With a scrollMax of -12, a request for 15 becomes 12 and the editor gets -12. Callers may
// therefore add or subtract freely without checking the ends.
void MainFrame::ScrollTo(int value) {
    const int lowest = -m_app.State().layout->scrollMax;
    value = std::max(0, std::min(value, lowest));
    SetScrollPos(m_scroll, SB_CTL, value, TRUE);
    m_app.Editor().Scroll(-value);
}

void MainFrame::BeginDrag() {
    // The system moves the window while the button stays down.
    ReleaseCapture();
    SendMessageW(m_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void MainFrame::RunThen(void (Tapwell::*run)()) {
    (m_app.*run)();
    CloseIfAsked();
}

void MainFrame::StartUp() {
    // Start-up may run the table (AutoStart): a close during that run waits
    // for it to unwind, as one during a run started by START does.
    m_app.Life().FormLoad();
    CloseIfAsked();
}

void MainFrame::CloseIfAsked() {
    // A close asked for during the run waited for the run to unwind.
    if (m_closePending && m_window) {
        m_closePending = false;
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    }
}

// Ends the program's window in one of two ways. During a run it only stops the run and makes a
// note; RunThen then posts WM_CLOSE and this method is entered again. Otherwise it saves through
// FormQueryUnload and FormUnload, in that order, and destroys the window.
void MainFrame::Close() {
    if (m_app.State().run->runActive) {
        // Stop first; the run's loop unwinds, and then the window closes.
        m_app.StopRun();
        m_closePending = true;
        return;
    }
    // Set when a settings set was loaded, or when WM_ENDSESSION has already saved.
    if (!m_skipShutDown) {
        m_app.Life().FormQueryUnload();
        m_app.Life().FormUnload();
    }
    CloseSecondaryWindows();
    DestroyWindow(m_window);
}

void MainFrame::EndWithoutShutDown() {
    // A loaded set is in Settings.ini now: nothing may write over it.
    m_skipShutDown = true;
    PostMessageW(m_window, WM_CLOSE, 0, 0);
}

// The one place that knows where the pictures are, in design pixels; painting, hit-testing and
// repainting all ask here. The sums are a panel's corner plus an offset: the marker is at 92 + 120
// = 212, 24 + 48 = 72. START, STOP and LOOP hang on frame5Top and move when the table grows or
// shrinks.
RECT MainFrame::PartRect(Part part) const {
    const int barTop = static_cast<int>(std::lround(m_app.State().layout->frame5Top));
    switch (part) {
        case Part::Title: return Box(3, 0, 248, 24);
        case Part::Minimise: return Box(194, 6, 16, 14);
        case Part::Close: return Box(228, 6, 16, 14);
        case Part::PosPanel: return Box(8, 24, 83, 81);
        case Part::OnTop: return Box(19, 88, 61, 14);
        case Part::SinglePanel: return Box(92, 24, 153, 81);
        case Part::Marker: return Box(92 + 120, 24 + 48, 18, 8);
        case Part::SmallStart: return Box(92 + 16, 24 + 64, 72, 13);
        case Part::SmallLoop: return Box(92 + 96, 24 + 64, 42, 12);
        case Part::Start: return Box(6 + 4, barTop + 5, 104, 24);
        case Part::Stop: return Box(6 + 113, barTop + 5, 71, 26);
        case Part::Loop: return Box(6 + 188, barTop + 5, 48, 26);
        case Part::Background:
        case Part::None: break;
    }
    // Background and None have an empty rectangle: HitTest never finds a point in it, and
    // repainting it does nothing.
    return RECT{};
}

// Returns the first part in the list that contains the point, so the list's order decides. The
// point 200, 10 lies in both Minimise and Title, and Minimise wins because it comes first.
MainFrame::Part MainFrame::HitTest(int x, int y) const {
    // The most specific first: buttons lie inside panels.
    for (Part part : {Part::Minimise, Part::Close, Part::OnTop, Part::Marker, Part::SmallStart, Part::SmallLoop,
                      Part::Start, Part::Stop, Part::Loop, Part::Title, Part::PosPanel, Part::SinglePanel}) {
        if (Inside(PartRect(part), x, y)) return part;
    }
    return Part::Background;
}

// Asks for no erasing, because Paint fills the background itself.
void MainFrame::InvalidatePart(Part part) {
    const RECT r = m_colours.Px(PartRect(part));
    InvalidateRect(m_window, &r, FALSE);
}

void MainFrame::Press(Part part, bool right) {
    const bool single = m_app.State().layout->singleMode;
    if (right) {
        // The POS and Single-Click panels open the menu without refreshing the counter item.
        const bool panel = part == Part::PosPanel || part == Part::SinglePanel || part == Part::OnTop ||
                           part == Part::Marker || part == Part::SmallStart || part == Part::SmallLoop;
        if (!panel) RefreshCounterItem();
        if (part != Part::Minimise && part != Part::Close) ShowMainMenu();
        return;
    }
    m_pressed = part;
    switch (part) {
        case Part::Minimise:
        case Part::Close:
        case Part::Start:
        case Part::SmallStart:
            if ((part == Part::Start && single) || (part == Part::SmallStart && !single)) break;
            SetCapture(m_window);
            InvalidatePart(part);
            return;
        case Part::Stop:
            if (single) break;
            SetCapture(m_window);
            InvalidatePart(part);
            m_app.StopRun();
            return;
        case Part::OnTop:
            if (!m_app.State().run->onTop) {
                m_onTopJustOn = true;
                m_app.SetOnTop(true);
            }
            return;
        case Part::Loop:
            if (single) break;
            if (!m_app.State().run->tableLoop) {
                m_loopJustOn = true;
                m_app.SetTableLoop(true);
            }
            return;
        case Part::SmallLoop:
            if (!single) break;
            if (!m_app.State().single->loop) m_app.SetSingleClickLoop(true);
            return;
        case Part::Marker:
            if (!single) break;
            m_markerHidden = true;
            InvalidatePart(part);
            PopUp(m_tcMenu);
            m_markerHidden = false;
            InvalidatePart(part);
            return;
        case Part::Title:
        case Part::Background:
            // Nothing here stays pressed: moving with the button down drags the window.
            RefreshCounterItem();
            break;
        default: break;
    }
    m_pressed = Part::None;
}

// Handles the left button coming up. `part` is what lies under the pointer now, while m_pressed
// says where the press began; Minimise, Close, ON TOP and LOOP act only if the two agree.
// m_pressed is cleared first, so that the repaint shows the button raised.
void MainFrame::Release(Part part) {
    const Part pressed = m_pressed;
    m_pressed = Part::None;
    if (GetCapture() == m_window) ReleaseCapture();
    InvalidatePart(pressed);
    switch (pressed) {
        case Part::Minimise:
            if (part == pressed) Minimise();
            return;
        case Part::Close:
            if (part == pressed) PostMessageW(m_window, WM_CLOSE, 0, 0);
            return;
        // Does not look at `part`: once pressed, START runs wherever the button is let go. The
        // same holds for SmallStart.
        case Part::Start: PostMessageW(m_window, kRunMessage, 2, 0); return;
        case Part::SmallStart: PostMessageW(m_window, kRunMessage, 3, 0); return;
        case Part::OnTop:
            if (part != pressed) return;
            // On the first click the press switches it on and this release only clears the flag.
            // On the second the press changes nothing, and the release switches it off.
            if (m_onTopJustOn) {
                m_onTopJustOn = false;
            } else if (m_app.State().run->onTop) {
                m_app.SetOnTop(false);
            }
            return;
        case Part::Loop:
            if (part != pressed) return;
            if (m_loopJustOn) {
                m_loopJustOn = false;
            } else if (m_app.State().run->tableLoop) {
                m_app.SetTableLoop(false);
            }
            return;
        case Part::SmallLoop:
            // The press that lit it is followed by its own release: only a later release counts.
            if (m_singleLoopArmed) {
                m_singleLoopArmed = false;
                m_app.SetSingleClickLoop(false);
            } else if (m_app.State().single->loop) {
                m_singleLoopArmed = true;
            }
            return;
        default: return;
    }
}

// Shows the hint for the part under the pointer. The title and the panels clear the hint, the
// background leaves the last one standing, and the marker changes nothing.
void MainFrame::Move(Part part, bool leftHeld) {
    switch (part) {
        case Part::Minimise: SetHint("Minimize"); return;
        case Part::Close: SetHint("CLOSE"); return;
        case Part::OnTop: SetHint("ONTOP"); return;
        case Part::Start: SetHint("START"); return;
        case Part::Stop: SetHint("STOP"); return;
        case Part::Loop: SetHint("LOOP"); return;
        case Part::SmallStart: SetHint("START"); return;
        case Part::SmallLoop: SetHint("LOOP"); return;
        case Part::Marker: return;
        case Part::Title:
        case Part::PosPanel:
        case Part::SinglePanel: SetHint(""); break;
        default: break;
    }
    // Sliding off a held button must not move the window: with START pressed, m_pressed is not
    // None and no drag begins.
    if (leftHeld && m_pressed == Part::None) BeginDrag();
}

// Paints the whole window from the state, back to front: background, title, panels, labels and
// then the buttons lying on the panels. The device context is already scaled, so the numbers are
// design pixels. The child controls paint themselves and are left out of the area by
// WS_CLIPCHILDREN.
void MainFrame::Paint(HDC dc) {
    RECT client{};
    GetClientRect(m_window, &client);
    // Design rounds down, so one more is added to reach the edge. At a scale of 1.5, 320 pixels
    // give 213, which covers only 319.5; 214 covers them.
    client.right = m_colours.Design(client.right) + 1;
    client.bottom = m_colours.Design(client.bottom) + 1;
    const EngineState& state = m_app.State();
    const bool single = state.layout->singleMode;
    gdi::FillColour(dc, client, m_colours.back);
    gdi::TitleStrip(dc, PartRect(Part::Title));
    // TitleStrip has just drawn both buttons raised; the held one is painted over.
    if (m_pressed == Part::Minimise) gdi::PressedGlyph(dc, PartRect(Part::Minimise), gdi::Glyph::Minimise);
    if (m_pressed == Part::Close) gdi::PressedGlyph(dc, PartRect(Part::Close), gdi::Glyph::Close);
    gdi::PanelBorder(dc, PartRect(Part::PosPanel), L"POS", m_colours.back, m_colours.text, true);
    gdi::PanelBorder(dc, PartRect(Part::SinglePanel), L"Single-Click", m_colours.back, m_colours.text, single);
    HGDIOBJ oldFont = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    auto label = [&](const wchar_t* text, int x, int y, bool enabled) {
        SetTextColor(dc, enabled ? m_colours.text : RGB(120, 130, 142));
        TextOutW(dc, x, y, text, static_cast<int>(wcslen(text)));
    };
    label(L"X=", 8 + 16, 24 + 17, true);
    label(L"Y=", 8 + 16, 24 + 42, true);
    label(L"X=", 92 + 16, 24 + 17, single);
    label(L"Y=", 92 + 16, 24 + 41, single);
    label(L"Mins", 92 + 62, 24 + 17, single);
    label(L"Secs", 92 + 61, 24 + 41, single);
    SelectObject(dc, oldFont);
    gdi::OnTopSwitch(dc, PartRect(Part::OnTop), state.run->onTop);
    // The Single-Click pictures get `single` as their enabled flag and the bar's pictures get its
    // opposite, so one half is always faded.
    if (!m_markerHidden) gdi::ClickTypeMarker(dc, PartRect(Part::Marker), single, m_colours.back);
    gdi::SmallStart(dc, PartRect(Part::SmallStart), m_pressed == Part::SmallStart, single, m_colours.back);
    gdi::SmallLoop(dc, PartRect(Part::SmallLoop), state.single->loop, single, m_colours.back);
    gdi::StartButton(dc, PartRect(Part::Start), m_pressed == Part::Start, !single, m_colours.back);
    gdi::StopButton(dc, PartRect(Part::Stop), m_pressed == Part::Stop, !single, m_colours.back);
    gdi::LoopButton(dc, PartRect(Part::Loop), state.run->tableLoop, !single, m_colours.back);
}

// Ties the window to its object. WM_NCCREATE brings the pointer that was given to CreateWindowExW,
// and m_window is set at once because Handle uses it before that call has returned.
LRESULT CALLBACK MainFrame::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<MainFrame*>(create->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // A few messages come before WM_NCCREATE, when there is no object yet.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

// Sorts the window's messages. Mouse positions are turned into design pixels before HitTest sees
// them, and what is not dealt with here goes to the system's default handling.
LRESULT MainFrame::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_window, &ps);
            m_colours.ScaleDrawing(dc);
            Paint(dc);
            EndPaint(m_window, &ps);
            return 0;
        }
        // Says that the background is done. Paint fills it anyway, and erasing first would
        // flicker.
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR: {
            if (LOWORD(lParam) != HTCLIENT || !m_colours.pointer) break;
            const auto over = reinterpret_cast<HWND>(wParam);
            if (over == m_hint) {
                SetCursor(m_colours.pointer);
                // TRUE ends the matter; otherwise the system would set the class or control cursor
                // after this one.
                return TRUE;
            }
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
        // Read-only edit controls ask with WM_CTLCOLORSTATIC and the others with WM_CTLCOLOREDIT,
        // so both are answered in one place.
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            HWND control = reinterpret_cast<HWND>(lParam);
            COLORREF back = static_cast<COLORREF>(kNavy), text = static_cast<COLORREF>(kYellow);
            if (control == m_hint) {
                back = static_cast<COLORREF>(kDarkGrey);
                text = static_cast<COLORREF>(kGreen);
            }
            for (size_t i = 0; i < m_singleFields.size(); ++i) {
                if (control == m_singleFields[i]) back = m_singleBacks[i];
            }
            if (!IsWindowEnabled(control)) text = RGB(128, 128, 64);
            SetTextColor(dc, text);
            SetBkColor(dc, back);
            // The brush fills the part of the field without text, so it must have the same colour
            // as the text background. m_colours keeps it, so it is still there after the return.
            return reinterpret_cast<LRESULT>(m_colours.Brush(back));
        }
        case WM_COMMAND:
            // Text the user typed goes to the editor, which answers with the text to be shown. The
            // flag shuts out the changes the program makes itself.
            if (HIWORD(wParam) == EN_CHANGE && !m_settingSingleText) {
                HWND control = reinterpret_cast<HWND>(lParam);
                for (const JobPlace& place : kJobPlaces) {
                    HWND field = m_singleFields[static_cast<size_t>(place.field)];
                    if (field != control) continue;
                    const std::string shown = m_app.SingleEditor().FieldChanged(place.field, TextOf(field));
                    // The corrected text ("60") is already stored.
                    if (TextOf(field) != shown) {
                        // Writing the answer sends EN_CHANGE again, which would enter this case a
                        // second time.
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
            int value = GetScrollPos(m_scroll, SB_CTL);
            switch (LOWORD(wParam)) {
                case SB_LINEUP: --value; break;
                case SB_LINEDOWN: ++value; break;
                case SB_PAGEUP: value -= 10; break;
                case SB_PAGEDOWN: value += 10; break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    SCROLLINFO info{};
                    info.cbSize = sizeof info;
                    // The message itself carries only 16 bits of the position, so the bar is asked
                    // for it.
                    info.fMask = SIF_TRACKPOS;
                    GetScrollInfo(m_scroll, SB_CTL, &info);
                    value = info.nTrackPos;
                    break;
                }
                // The end of scrolling and similar notices change no position.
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
            Press(HitTest(m_colours.Design(GET_X_LPARAM(lParam)), m_colours.Design(GET_Y_LPARAM(lParam))),
                  message == WM_RBUTTONDOWN);
            return 0;
        // The second press of a double click on a button counts as a normal press, so quick
        // clicking on a switch loses none.
        case WM_LBUTTONDBLCLK: {
            const Part part = HitTest(m_colours.Design(GET_X_LPARAM(lParam)), m_colours.Design(GET_Y_LPARAM(lParam)));
            // The background and the title minimise; a button takes it as a second press.
            if (part == Part::Background || part == Part::Title || part == Part::PosPanel ||
                part == Part::SinglePanel) {
                Minimise();
            } else {
                Press(part, false);
            }
            return 0;
        }
        case WM_LBUTTONUP:
            // With the mouse captured the position can be negative. The macros keep the sign and
            // Design rounds down, so -1 stays outside the window instead of becoming 0.
            Release(HitTest(m_colours.Design(GET_X_LPARAM(lParam)), m_colours.Design(GET_Y_LPARAM(lParam))));
            return 0;
        case WM_MOUSEMOVE:
            Move(HitTest(m_colours.Design(GET_X_LPARAM(lParam)), m_colours.Design(GET_Y_LPARAM(lParam))),
                 (wParam & MK_LBUTTON) != 0);
            return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                // A minimised window has only the task bar to show its name; otherwise the title
                // is empty, because the strip is painted.
                SetWindowTextW(m_window, Utf8ToWide(AppCaption()).c_str());
            } else {
                SetWindowTextW(m_window, L"");
                // RefreshLayout left the window's size alone while it was minimised, so the height
                // is made good here.
                if (wParam == SIZE_RESTORED) RefreshLayout();
            }
            return 0;
        case kRunMessage: RunThen(wParam == 3 ? &Tapwell::Command3_Click : &Tapwell::Command2_Click); return 0;
        case kInputArrivedMessage: m_app.InputArrived(); return 0;
        case WM_DPICHANGED: {
            // Moved to a screen of another density: the system suggests the place.
            m_colours.scale = HIWORD(wParam) / 96.0;
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            // Only the suggested position is used; RefreshLayout works out the size from the
            // layout.
            SetWindowPos(m_window, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            PlaceControls();
            m_table->Rescale();
            RefreshLayout();
            return 0;
        }
        // Returning 0 keeps the default handling from destroying the window, which Close may have
        // put off.
        case WM_CLOSE: Close(); return 0;
        case WM_ENDSESSION:
            // Windows is ending the session: no close comes, so the settings are saved here.
            if (wParam && !m_skipShutDown) {
                // Set before saving, so that a close arriving later does not save a second time.
                m_skipShutDown = true;
                m_app.StopRun();
                m_app.Life().FormQueryUnload();
                m_app.Life().FormUnload();
            }
            return 0;
        case WM_DESTROY:
            // From here on the handle is dead: StateChanged and the destructor check for null.
            m_window = nullptr;
            PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

// The static entry for the subclassed edit fields. The object comes as the extra value that
// BuildControls gave to SetWindowSubclass.
LRESULT CALLBACK MainFrame::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self) {
    return reinterpret_cast<MainFrame*>(self)->HandleControl(control, message, wParam, lParam, id);
}

LRESULT MainFrame::HandleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id) {
    if (id == kHintId) {
        // Only a line to read: it takes no focus, selects nothing and opens no menu of its own.
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_CONTEXTMENU:
            case WM_SETFOCUS: return 0;
            case WM_MOUSEMOVE:
                if (wParam & MK_LBUTTON) BeginDrag();
                return 0;
            default: break;
        }
        return DefSubclassProc(control, message, wParam, lParam);
    }
    if (message == WM_MOUSEMOVE) {
        if (id == kLiveXId) SetHint("X-AXIS");
        if (id >= kSingleFieldId) {
            const auto field = static_cast<JobField>(id - kSingleFieldId);
            SetHint(SingleClickEditor::FieldHint(field, TextOf(control)));
        }
    }
    if (id >= kSingleFieldId && message == WM_KEYDOWN && wParam == VK_TAB) {
        // Tab and Shift+Tab go round the panel's fields in their order (X, Y,
        // minutes, seconds, clicks), the caret at the start of the next.
        constexpr int kCount = static_cast<int>(std::size(kJobPlaces));
        int at = 0;
        while (at < kCount && static_cast<UINT_PTR>(kJobPlaces[at].field) != id - kSingleFieldId) ++at;
        at = (at + (GetKeyState(VK_SHIFT) < 0 ? kCount - 1 : 1)) % kCount;
        HWND next = m_singleFields[static_cast<size_t>(kJobPlaces[at].field)];
        SetFocus(next);
        if (GetFocus() == next) SendMessageW(next, EM_SETSEL, 0, 0);
        return 0;
    }
    if (id >= kSingleFieldId && message == WM_CHAR && wParam == L'\t') return 0;
    if (message == WM_SETFOCUS && id >= kSingleFieldId) {
        const auto field = static_cast<JobField>(id - kSingleFieldId);
        const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
        if (field != JobField::Clicks) m_app.SingleEditor().FieldGotFocus(field);
        return result;
    }
    if (message == WM_CONTEXTMENU && (id == kLiveXId || id == kLiveYId)) {
        ShowMainMenu();
        return 0;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace tapwell
