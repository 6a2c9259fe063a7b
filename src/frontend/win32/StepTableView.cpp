#include "frontend/win32/StepTableView.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/StepEditor.h"
#include "app/Tapwell.h"
#include "app/WindowModel.h"
#include "engine/WindowLayout.h"
#include "platform/win32/Win32Text.h"
#include "settings/Step.h"
#include "frontend/win32/DesignUnits.h"
#include "frontend/win32/ControlNames.h"
#include "frontend/win32/GdiArt.h"

namespace tapwell {
namespace {

namespace wm = window_model;

constexpr const auto& kFields = wm::kRowFields;
constexpr int kFieldHeight = wm::kRowFieldHeight;
constexpr wm::Rect kNumber = wm::kRowNumber.rect;
// A press on the number counts up to the first column rule.
constexpr int kNumberHotWidth = wm::kColumnRules[0] + 1 - kNumber.x;
constexpr UINT kFieldLeftMessage = WM_APP + 1;
constexpr const wchar_t* kTableClassName = L"TapwellStepTable";

size_t FieldIndex(StepField field) { return static_cast<size_t>(field); }

// A row field's name in the window model ("Text8" for X).
const char* FieldName(StepField field) {
    for (const wm::RowField& place : kFields) {
        if (place.field == field) return place.name;
    }
    return "";
}

std::wstring Words(const char* text) { return text ? Utf8ToWide(text) : std::wstring(); }

void RegisterPaneClass() {
    static const bool kRegistered = [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kTableClassName;
        return RegisterClassW(&wc) != 0;
    }();
    (void)kRegistered;
}

}  // namespace

StepTableView::StepTableView(HWND parent, Tapwell& app, WindowColours& colours, WindowGestures& gestures,
                             std::function<void(int)> wheel)
    : m_app(app), m_colours(colours), m_gestures(gestures), m_wheel(std::move(wheel)) {
    RegisterPaneClass();
    const wm::Rect place = wm::kTableRect;
    m_window = CreateWindowExW(0, kTableClassName, Words(wm::kTableName).c_str(),
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, place.x, place.y, place.width,
                               100, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetControlName(m_window, wm::kTableName);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StepTableView::WindowProc));
    m_fieldFonts = std::make_unique<FieldFonts>(m_colours.Px(kFieldFontPixels));
    m_headingFont = gdi::SansFont(wm::kHeadingFont.pixels, wm::kHeadingFont.bold);  // painted: the drawing is scaled
    // One tool over the whole pane; its text is asked for at each showing and
    // the tip is taken down whenever the pointer moves to another spot.
    m_tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = 1;
    tool.rect = RECT{0, 0, 32767, 32767};
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    BuildPool(14);
}

LRESULT CALLBACK StepTableView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<StepTableView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

void StepTableView::BuildPool(size_t size) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    while (m_pool.size() < size) {
        const size_t slot = m_pool.size();
        Slot s;
        for (const wm::RowField& place : kFields) {
            HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, place.width,
                                         kFieldHeight, m_window, nullptr, instance, nullptr);
            SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(m_fieldFonts->Design()), FALSE);
            SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
            const UINT_PTR id = slot * 8 + FieldIndex(place.field);
            SetWindowSubclass(field, &StepTableView::FieldProc, id, reinterpret_cast<DWORD_PTR>(this));
            s.fields[FieldIndex(place.field)] = field;
            s.backs[FieldIndex(place.field)] = wm::kFieldBack;
        }
        m_pool.push_back(s);
    }
}

double StepTableView::Offset() const { return m_app.State().layout->scrollValue * layout::kScrollUnit; }

int StepTableView::FirstVisibleRow() const { return wm::FirstRowInSight(Offset()); }

int StepTableView::RowTop(int row) const { return static_cast<int>(std::lround(wm::RowTop(row, Offset()))); }

void StepTableView::ApplyLayout() {
    const TableLayout& shown = *m_app.State().layout;
    const wm::Rect place = wm::kTableRect;
    const double visible = wm::TableViewHeight(shown.panelHeight, shown.frame5Top);
    SetWindowPos(m_window, nullptr, m_colours.Px(place.x), m_colours.Px(place.y), m_colours.Px(place.width),
                 m_colours.Px(std::ceil(visible)), SWP_NOZORDER | SWP_NOACTIVATE);
    BuildPool(static_cast<size_t>(wm::RowsToCover(visible)));
    Refresh();
}

void StepTableView::Refresh() {
    const int first = FirstVisibleRow();
    const int count = m_app.State().table->RowCount();
    for (size_t k = 0; k < m_pool.size(); ++k) {
        const int row = first + static_cast<int>(k);
        Bind(k, row < count ? row : -1);
    }
    InvalidateRect(m_window, nullptr, FALSE);
}

void StepTableView::Bind(size_t slot, int row) {
    Slot& s = m_pool[slot];
    HWND focused = GetFocus();
    const bool rebound = s.row != row;
    s.row = row;
    m_binding = true;
    if (row < 0) {
        for (HWND field : s.fields) {
            if (field == focused) SetFocus(m_window);
            ShowWindow(field, SW_HIDE);
            ClearControlName(field);
        }
        m_binding = false;
        return;
    }
    const EngineState& state = m_app.State();
    const Step& step = state.table->Row(row);
    const int y = RowTop(row);
    for (const wm::RowField& place : kFields) {
        HWND field = s.fields[FieldIndex(place.field)];
        const std::string& text = FieldText(step, place.field);
        // A field the user is typing in keeps its caret: only a new text is set.
        if (rebound || WindowText(field) != text) {
            if (place.maxLength > 0) {
                SendMessageW(field, EM_SETLIMITTEXT,
                             static_cast<WPARAM>(std::max<size_t>(place.maxLength, text.size())), 0);
            }
            SetWindowTextW(field, Utf8ToWide(text).c_str());
        }
        if (rebound) SetControlName(field, place.name, row);
        const bool marked = row == 0 && state.marks->tutorialMarks[FieldIndex(place.field)];
        s.backs[FieldIndex(place.field)] = marked ? wm::kMarkedFieldBack : wm::kFieldBack;
        SetWindowPos(field, nullptr, m_colours.Px(place.x), m_colours.Px(y), m_colours.Px(place.width),
                     m_colours.Px(kFieldHeight), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_fieldFonts->Fit(field);
        InvalidateRect(field, nullptr, TRUE);
    }
    m_binding = false;
}

HWND StepTableView::Field(int row, StepField field) const {
    for (const Slot& s : m_pool) {
        if (s.row == row) return s.fields[FieldIndex(field)];
    }
    return nullptr;
}

void StepTableView::FocusField(int row, StepField field) {
    RECT client{};
    GetClientRect(m_window, &client);
    m_app.Editor().ScrollToShow(row, m_colours.Design(client.bottom));
    Refresh();
    if (HWND f = Field(row, field)) SetFocus(f);
}

void StepTableView::SetEnabled(bool enabled) {
    EnableWindow(m_window, enabled);
    for (const Slot& s : m_pool) {
        for (HWND field : s.fields) EnableWindow(field, enabled);
    }
    InvalidateRect(m_window, nullptr, FALSE);
}

StepTableView::Hit StepTableView::HitTest(int x, int y) const {
    const int count = m_app.State().table->RowCount();
    for (const Slot& s : m_pool) {
        if (s.row < 0 || s.row >= count) continue;
        const int top = RowTop(s.row);
        auto inside = [&](wm::Rect r) { return r.Moved(0, top).Contains(x, y); };
        if (inside(wm::Rect{kNumber.x, kNumber.y, kNumberHotWidth, kNumber.height})) return {s.row, Spot::Number};
        // The right square lies over the left one's last column.
        if (inside(wm::kRightSquare.rect)) return {s.row, Spot::RightSquare};
        if (inside(wm::kLeftSquare.rect)) return {s.row, Spot::LeftSquare};
        if (inside(wm::kTypingBox.rect)) return {s.row, Spot::Typing};
    }
    return {};
}

WindowPart StepTableView::PartAt(LPARAM point) const {
    const Hit hit = HitTest(m_colours.Design(GET_X_LPARAM(point)), m_colours.Design(GET_Y_LPARAM(point)));
    switch (hit.spot) {
        case Spot::Number: return WindowPart{wm::kRowNumber.name, hit.row};
        case Spot::LeftSquare: return WindowPart{wm::kLeftSquare.name, hit.row};
        case Spot::RightSquare: return WindowPart{wm::kRightSquare.name, hit.row};
        case Spot::Typing: return WindowPart{wm::kTypingBox.name, hit.row};
        case Spot::None: break;
    }
    return WindowPart{wm::kTableName};
}

std::wstring StepTableView::TipText(const Hit& hit) const {
    switch (hit.spot) {
        case Spot::Number: return Utf8ToWide(m_app.Editor().NoteFor(hit.row));
        case Spot::LeftSquare: return Words(wm::kLeftSquare.tooltip);
        case Spot::RightSquare: return Words(wm::kRightSquare.tooltip);
        case Spot::Typing: return Words(wm::kTypingBox.tooltip);
        case Spot::None: break;
    }
    return {};
}

void StepTableView::Move(LPARAM point, bool leftHeld) {
    const Hit hit = HitTest(m_colours.Design(GET_X_LPARAM(point)), m_colours.Design(GET_Y_LPARAM(point)));
    if (hit.row != m_tipHit.row || hit.spot != m_tipHit.spot) {
        m_tipHit = hit;
        SendMessageW(m_tip, TTM_POP, 0, 0);
    }
    m_gestures.Move(PartAt(point), leftHeld);
}

LRESULT StepTableView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_window, &ps);
            RECT client{};
            GetClientRect(m_window, &client);
            // Drawn off screen first: the rows must not flicker while they scroll.
            HDC memory = CreateCompatibleDC(dc);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
            HGDIOBJ old = SelectObject(memory, bitmap);
            m_colours.ScaleDrawing(memory);
            Paint(memory);
            // Copied pixel for pixel: the scaling is for the drawing only.
            ModifyWorldTransform(memory, nullptr, MWT_IDENTITY);
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(bitmap);
            DeleteDC(memory);
            EndPaint(m_window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) == m_window && LOWORD(lParam) == HTCLIENT && m_colours.pointer) {
                SetCursor(m_colours.pointer);
                return TRUE;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom == m_tip && header->code == TTN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(m_window, &at);
                m_tipText = TipText(HitTest(m_colours.Design(at.x), m_colours.Design(at.y)));
                info->lpszText = m_tipText.data();
                return 0;
            }
            break;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            HWND field = reinterpret_cast<HWND>(lParam);
            ColourWord back = wm::kFieldBack;
            for (const Slot& s : m_pool) {
                for (size_t i = 0; i < s.fields.size(); ++i) {
                    if (s.fields[i] == field) back = s.backs[i];
                }
            }
            const bool enabled = IsWindowEnabled(field);
            SetTextColor(dc, static_cast<COLORREF>(enabled ? wm::kFieldText : wm::kDisabledFieldText));
            SetBkColor(dc, static_cast<COLORREF>(back));
            return reinterpret_cast<LRESULT>(m_colours.Brush(static_cast<COLORREF>(back)));
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE && !m_binding) {
                HWND field = reinterpret_cast<HWND>(lParam);
                for (const Slot& s : m_pool) {
                    for (size_t i = 0; i < s.fields.size(); ++i) {
                        if (s.fields[i] == field && s.row >= 0) {
                            m_app.Editor().FieldEdited(s.row, static_cast<StepField>(i), WindowText(field));
                            m_fieldFonts->Fit(field);
                        }
                    }
                }
            }
            return 0;
        case kFieldLeftMessage: FieldLeft(static_cast<StepField>(wParam), static_cast<int>(lParam)); return 0;
        case WM_LBUTTONDOWN: m_gestures.Press(PartAt(lParam), PointerButton::Left); return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK: m_gestures.Press(PartAt(lParam), PointerButton::Right); return 0;
        case WM_LBUTTONDBLCLK: m_gestures.DoubleClick(PartAt(lParam), PointerButton::Left); return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            m_gestures.Release(PartAt(lParam), message == WM_RBUTTONUP ? PointerButton::Right : PointerButton::Left);
            return 0;
        case WM_MOUSEMOVE: Move(lParam, (wParam & MK_LBUTTON) != 0); return 0;
        case WM_MOUSEWHEEL:
            if (m_wheel) m_wheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        default: break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK StepTableView::FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR self) {
    auto* pane = reinterpret_cast<StepTableView*>(self);
    return pane->HandleField(field, message, wParam, lParam, id / 8, static_cast<StepField>(id % 8));
}

LRESULT StepTableView::HandleField(HWND field, UINT message, WPARAM wParam, LPARAM lParam, size_t slot,
                                   StepField which) {
    const int row = slot < m_pool.size() ? m_pool[slot].row : -1;
    switch (message) {
        case WM_KILLFOCUS: {
            const LRESULT result = DefSubclassProc(field, message, wParam, lParam);
            // Checked after the focus has moved: the check may show a message box.
            if (row >= 0 && !m_binding) {
                PostMessageW(m_window, kFieldLeftMessage, static_cast<WPARAM>(which), static_cast<LPARAM>(row));
            }
            return result;
        }
        case WM_LBUTTONDOWN: {
            const LRESULT result = DefSubclassProc(field, message, wParam, lParam);
            if (row >= 0) m_gestures.Press(WindowPart{FieldName(which), row}, PointerButton::Left);
            return result;
        }
        case WM_LBUTTONDBLCLK: {
            const LRESULT result = DefSubclassProc(field, message, wParam, lParam);
            if (row >= 0) m_gestures.DoubleClick(WindowPart{FieldName(which), row}, PointerButton::Left);
            return result;
        }
        case WM_LBUTTONUP:
            if (row >= 0) m_gestures.Release(WindowPart{FieldName(which), row}, PointerButton::Left);
            break;
        case WM_MOUSEMOVE:
            if (row >= 0) m_gestures.Move(WindowPart{FieldName(which), row}, (wParam & MK_LBUTTON) != 0);
            break;
        case WM_MOUSEWHEEL:
            if (m_wheel) m_wheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_TAB) {
                if (row >= 0) TabFrom(row, which, GetKeyState(VK_SHIFT) < 0);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\t') return 0;  // Tab moves on (WM_KEYDOWN); it types nothing
            break;
        default: break;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

void StepTableView::TabFrom(int row, StepField which, bool backwards) {
    // Along the row as the fields stand, then on to the next row's first field
    // (back to the previous row's last with Shift); past the ends, round again.
    constexpr int kPerRow = static_cast<int>(std::size(kFields));
    const int count = m_app.State().table->RowCount();
    if (count <= 0) return;
    int column = 0;
    while (column < kPerRow && kFields[column].field != which) ++column;
    int position = row * kPerRow + column + (backwards ? -1 : 1);
    const int last = count * kPerRow;
    position = (position % last + last) % last;
    const int nextRow = position / kPerRow;
    const StepField next = kFields[position % kPerRow].field;
    FocusField(nextRow, next);
    // The caret at the start of the field reached, as the Linux window puts it.
    if (HWND f = Field(nextRow, next); f && GetFocus() == f) SendMessageW(f, EM_SETSEL, 0, 0);
}

void StepTableView::FieldLeft(StepField which, int row) {
    if (row < 0 || row >= m_app.State().table->RowCount()) return;
    if (m_app.Editor().FieldLostFocus(row, which)) FocusField(row, which);
    Refresh();
}

void StepTableView::Rescale() {
    auto fonts = std::make_unique<FieldFonts>(m_colours.Px(kFieldFontPixels));
    for (const Slot& s : m_pool) {
        for (HWND field : s.fields) SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->Design()), FALSE);
    }
    m_fieldFonts = std::move(fonts);
    // Every bound field is placed again.
    for (Slot& s : m_pool) s.row = -1;
    ApplyLayout();
}

void StepTableView::Paint(HDC dc) {
    RECT client{};
    GetClientRect(m_window, &client);
    client.right = m_colours.Design(client.right) + 1;
    client.bottom = m_colours.Design(client.bottom) + 1;
    gdi::FillColour(dc, client, m_colours.back);
    const int offset = static_cast<int>(std::lround(Offset()));
    const int panelHeight = static_cast<int>(std::lround(m_app.State().layout->panelHeight));
    const bool enabled = IsWindowEnabled(m_window) != FALSE;
    const RECT frame{0, offset, client.right, offset + panelHeight};
    gdi::PanelBorder(dc, frame, Words(wm::Named(wm::kTableName).caption).c_str(), m_colours.back, m_colours.text,
                     enabled);
    HPEN rule = CreatePen(PS_SOLID, 1, m_colours.text);
    HGDIOBJ oldPen = SelectObject(dc, rule);
    const int ruleTop = wm::kHeadingRuleTop + offset;
    MoveToEx(dc, 2, ruleTop, nullptr);
    LineTo(dc, client.right - 3, ruleTop);
    for (int x : wm::kColumnRules) {
        MoveToEx(dc, x, ruleTop, nullptr);
        LineTo(dc, x, offset + panelHeight - 2);
    }
    SelectObject(dc, oldPen);
    DeleteObject(rule);
    HGDIOBJ oldFont = SelectObject(dc, m_headingFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? m_colours.text : static_cast<COLORREF>(wm::kDisabledText));
    for (const wm::Heading& h : wm::kHeadings) {
        const std::wstring text = Words(h.text);
        TextOutW(dc, h.x, wm::kHeadingTop + offset, text.c_str(), static_cast<int>(text.size()));
    }
    SelectObject(dc, oldFont);
    const int count = m_app.State().table->RowCount();
    for (const Slot& s : m_pool) {
        if (s.row >= 0 && s.row < count) PaintRow(dc, s.row, RowTop(s.row));
    }
}

void StepTableView::PaintRow(HDC dc, int row, int y) {
    const EngineState& state = m_app.State();
    const Step& step = state.table->Row(row);
    const ColourWord colour = row < static_cast<int>(state.numberColours->size())
                                  ? (*state.numberColours)[static_cast<size_t>(row)]
                                  : state.ThemeFontColour();
    const std::wstring number = Utf8ToWide(wm::StepNumberText(row));
    // A long number takes a smaller font, so that "32768." still reads whole.
    HFONT font = nullptr;
    SIZE size{};
    for (int pixels = wm::kNumberFont.pixels; pixels >= 7; --pixels) {
        if (font) DeleteObject(font);
        font = gdi::SansFont(pixels, pixels == wm::kNumberFont.pixels && wm::kNumberFont.bold);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32W(dc, number.c_str(), static_cast<int>(number.size()), &size);
        SelectObject(dc, old);
        if (size.cx <= kNumber.width - 1) break;
    }
    const int indent = std::clamp(static_cast<int>(kNumber.width - 1 - size.cx), 0, wm::kNumberIndent);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(colour) & 0xFFFFFF);
    RECT place = ToRect(kNumber.Moved(0, y));
    place.left += indent;
    DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    const RECT left = ToRect(wm::kLeftSquare.rect.Moved(0, y)), right = ToRect(wm::kRightSquare.rect.Moved(0, y)),
               typing = ToRect(wm::kTypingBox.rect.Moved(0, y));
    gdi::FillColour(dc, left, static_cast<COLORREF>(step.button == ClickButton::Left ? kGreen : kRed));
    gdi::FillColour(dc, right, static_cast<COLORREF>(step.button == ClickButton::Right ? kGreen : kRed));
    gdi::FillColour(dc, typing, static_cast<COLORREF>(step.typing ? kYellow : kOlive));
}

}  // namespace tapwell
