/*
 * Turns presses, releases, double clicks and moves on named window parts into calls on the
 * application, and state changes into redraw calls on the host. KindOf first reduces a part to a
 * kind, taking the present mode and row count into account, and each gesture then switches on that
 * kind. A press is remembered in m_down, m_downRow and m_downButton until its release, which acts
 * on the pressed part rather than on the one under the pointer. The LOOP and ON TOP switches light
 * on the press and go out on a later release, so small flags carry over from one gesture to the
 * next.
 */
#include "app/WindowGestures.h"

#include <utility>

#include "app/MenuMarks.h"
#include "app/MenuModel.h"
#include "app/SingleClickEditor.h"
#include "app/StepEditor.h"
#include "app/Tapwell.h"
#include "app/WindowModel.h"
#include "options/OptionsMenu.h"

namespace tapwell {
namespace {

namespace wm = window_model;
namespace mm = menu_model;

// These strings are compared with WindowPart::name in KindOf, and Move looks up hints in the
// window model by the same names, so a name changed here has to change there too.
constexpr const char* kTitleStrip = "Image18";
constexpr const char* kHintLine = "Text43";
constexpr const char* kMinimise = "Image4";
constexpr const char* kClose = "Image3";
constexpr const char* kPosPanel = "Frame1";
constexpr const char* kLiveX = "Text1";
constexpr const char* kLiveY = "Text2";
constexpr const char* kOnTop = "Image13";
constexpr const char* kSinglePanel = "Frame3";
constexpr const char* kMarker = "Image16";
constexpr const char* kSmallStart = "Image9";
constexpr const char* kSmallLoop = "Image11";
constexpr const char* kStart = "Image5";
constexpr const char* kStop = "Image7";
constexpr const char* kLoop = "Image6";

}  // namespace

// What a gesture can land on. JobField and RowField each stand for a whole group of names, so code
// that handles them goes through the place tables again to find the field.
enum class WindowGestures::Kind {
    Background,
    TitleStrip,
    HintLine,
    Minimise,
    Close,
    PosPanel,
    LiveX,
    LiveY,
    OnTop,
    SinglePanel,
    JobField,
    Marker,
    SmallStart,
    SmallLoop,
    TablePanel,
    RowNumber,
    LeftSquare,
    RightSquare,
    TypingBox,
    RowField,
    Start,
    Stop,
    Loop,
};

WindowGestures::WindowGestures(Tapwell& app, GestureHost& host) : m_app(app), m_host(host) {}

// Works in three steps: the name gives a kind, a row outside the table turns into the panel, and a
// part of the mode not in use turns into the background. Row 5 of a table with 5 rows is past the
// end (rows count from 0), so it becomes TablePanel, and in single mode that becomes Background in
// turn. The answer depends on the state at the time of the call, so the same part may give another
// kind later.
WindowGestures::Kind WindowGestures::KindOf(WindowPart part) const {
    struct Named {
        const char* name;
        Kind kind;
    };
    static constexpr Named kParts[] = {
        {kTitleStrip, Kind::TitleStrip},
        {kHintLine, Kind::HintLine},
        {kMinimise, Kind::Minimise},
        {kClose, Kind::Close},
        {kPosPanel, Kind::PosPanel},
        {kLiveX, Kind::LiveX},
        {kLiveY, Kind::LiveY},
        {kOnTop, Kind::OnTop},
        {kSinglePanel, Kind::SinglePanel},
        {kMarker, Kind::Marker},
        {kSmallStart, Kind::SmallStart},
        {kSmallLoop, Kind::SmallLoop},
        {wm::kTableName, Kind::TablePanel},
        {wm::kRowNumber.name, Kind::RowNumber},
        {wm::kLeftSquare.name, Kind::LeftSquare},
        {wm::kRightSquare.name, Kind::RightSquare},
        {wm::kTypingBox.name, Kind::TypingBox},
        {kStart, Kind::Start},
        {kStop, Kind::Stop},
        {kLoop, Kind::Loop},
    };
    // A name found in none of the tables stays Background.
    Kind kind = Kind::Background;
    for (const Named& named : kParts) {
        if (part.name == named.name) kind = named.kind;
    }
    for (const wm::JobFieldPlace& place : wm::kJobFields) {
        if (part.name == place.name) kind = Kind::JobField;
    }
    for (const wm::RowField& place : wm::kRowFields) {
        if (part.name == place.name) kind = Kind::RowField;
    }
    const EngineState& state = m_app.State();
    const bool single = state.layout->singleMode;
    switch (kind) {
        case Kind::RowNumber:
        case Kind::LeftSquare:
        case Kind::RightSquare:
        case Kind::TypingBox:
        case Kind::RowField:
            // A row that is not there any more is the panel behind it.
            if (part.row < 0 || part.row >= state.table->RowCount()) kind = Kind::TablePanel;
            break;
        default: break;
    }
    // A disabled panel takes no gestures: they reach the window behind it.
    switch (kind) {
        // Has to follow the row check, which can itself yield TablePanel; the other way round, a
        // vanished row would still reach the table in single mode.
        case Kind::SinglePanel:
        case Kind::JobField:
        case Kind::Marker:
        case Kind::SmallStart:
        case Kind::SmallLoop: return single ? kind : Kind::Background;
        case Kind::TablePanel:
        case Kind::RowNumber:
        case Kind::LeftSquare:
        case Kind::RightSquare:
        case Kind::TypingBox:
        case Kind::RowField:
        case Kind::Start:
        case Kind::Stop:
        case Kind::Loop: return single ? Kind::Background : kind;
        default: return kind;
    }
}

// Marks a button as held down. m_held is set before the redraw so that the drawing can show it
// pressed, and until Release clears it Move begins no drag.
void WindowGestures::Hold(std::string_view part) {
    m_held = part;
    m_host.RedrawPart(part);
}

// The press is stored before it is acted on, because PressOn may open a menu and the release is
// judged by these three fields.
void WindowGestures::Press(WindowPart part, PointerButton button) {
    m_down = part.name;
    m_downRow = part.row;
    m_downButton = button;
    PressOn(part, KindOf(part), button);
}

// Carries out what happens on the press itself. STOP, the switches being lit, the menus and the
// row fields act here; Minimise, Close and both START buttons are only held and act in Release.
void WindowGestures::PressOn(WindowPart part, Kind kind, PointerButton button) {
    const bool left = button == PointerButton::Left;
    switch (kind) {
        case Kind::Background:
        case Kind::TitleStrip:
        case Kind::TablePanel:
            // The click total is brought up to date before the menu that shows it can open.
            ShowCounterItem();
            if (button == PointerButton::Right) m_host.PopUpMenu(mm::kMainMenu);
            return;
        case Kind::PosPanel:
        case Kind::SinglePanel:
            // The panels open the menu without bringing the counter item up to date.
            if (button == PointerButton::Right) m_host.PopUpMenu(mm::kMainMenu);
            return;
        case Kind::Minimise:
        case Kind::Close:
        case Kind::Start:
            if (left) Hold(part.name);
            return;
        // STOP does not wait for the release, so a run ends as early as it can.
        case Kind::Stop:
            if (!left) return;
            Hold(part.name);
            m_app.StopRun();
            return;
        case Kind::SmallStart: Hold(part.name); return;
        // Lights on the press and leaves a flag for its own release. From off: the press switches
        // on and sets m_onTopJustOn, the release only clears the flag, and the next click finds no
        // flag and switches off. LOOP below works the same way with m_loopJustOn.
        case Kind::OnTop:
            if (left && !m_app.State().run->onTop) {
                m_onTopJustOn = true;
                m_app.SetOnTop(true);
            }
            return;
        case Kind::Loop:
            if (left && !m_app.State().run->tableLoop) {
                m_loopJustOn = true;
                m_app.SetTableLoop(true);
            }
            return;
        // Any mouse button lights this one. Switching it off is left to Release, which counts
        // releases with m_singleLoopArmed.
        case Kind::SmallLoop:
            if (!m_app.State().single->loop) m_app.SetSingleClickLoop(true);
            m_host.RedrawPart(part.name);
            return;
        case Kind::Marker:
            // The marker hides while its menu is open.
            m_markerHidden = true;
            m_host.RedrawPart(part.name);
            m_host.PopUpMenu(mm::kClickTypeMenu);
            // The marker comes back only after PopUpMenu returns, so the host must keep that call
            // open for as long as the menu is.
            m_markerHidden = false;
            m_host.RedrawPart(part.name);
            return;
        // The editor hears of the press first, and its answer decides between the main menu and
        // the note menu.
        case Kind::RowNumber:
            if (m_app.Editor().NumberButtonDown(part.row, button == PointerButton::Right) == NumberMenu::Main) {
                m_host.PopUpMenu(mm::kMainMenu);
            } else {
                m_host.PopUpMenu(mm::kNoteMenu);
            }
            return;
        // Fields act on the press, with any button; the editor gets the button-down before the
        // click.
        case Kind::RowField:
            for (const wm::RowField& place : wm::kRowFields) {
                if (part.name != place.name) continue;
                m_app.Editor().FieldButtonDown(part.row, place.field);
                m_app.Editor().FieldClick(part.row, place.field);
            }
            return;
        // The squares and the typing box wait for a full click in Release; the other parts here do
        // nothing on a release either.
        case Kind::HintLine:
        case Kind::LiveX:
        case Kind::LiveY:
        case Kind::JobField:
        case Kind::LeftSquare:
        case Kind::RightSquare:
        case Kind::TypingBox: return;
    }
}

void WindowGestures::Release(WindowPart over, PointerButton button) {
    // The release belongs to the part the press was on.
    const std::string down = std::exchange(m_down, {});
    // Name and row are taken and reset together, so a later Move sees no press in progress. A
    // click needs the left button both times and the same part in the same row: pressing the left
    // square of row 2 and letting go over row 3 does nothing.
    const int row = std::exchange(m_downRow, -1);
    const bool inside = over.name == down && over.row == row;
    const bool click = inside && button == PointerButton::Left && m_downButton == PointerButton::Left;
    // m_held is already empty when RedrawPart runs, so the button is drawn as released.
    if (!m_held.empty()) m_host.RedrawPart(std::exchange(m_held, {}));
    // The kind is worked out afresh: if the row went away or the mode changed since the press, the
    // part is now a panel or the background, and the release does nothing.
    switch (KindOf(WindowPart{down, row})) {
        case Kind::Minimise:
            if (click) m_host.Minimise();
            return;
        case Kind::Close:
            if (click) m_host.CloseSoon();
            return;
        // Both START buttons run wherever the pointer is let go, this one for the left button, the
        // small one for any. The argument tells the host which run is meant: false the table's,
        // true the Single-Click job's.
        case Kind::Start:
            if (button == PointerButton::Left) m_host.RunSoon(false);
            return;
        case Kind::SmallStart: m_host.RunSoon(true); return;
        case Kind::OnTop:
            if (!click) return;
            if (m_onTopJustOn) {
                m_onTopJustOn = false;
            } else if (m_app.State().run->onTop) {
                m_app.SetOnTop(false);
            }
            return;
        case Kind::Loop:
            if (!click) return;
            if (m_loopJustOn) {
                m_loopJustOn = false;
            } else if (m_app.State().run->tableLoop) {
                m_app.SetTableLoop(false);
            }
            return;
        // From off: the press lights LOOP, its release finds it lit and arms it, the next press
        // changes nothing, and the release after that finds it armed and switches it off.
        case Kind::SmallLoop:
            // A release on the lit picture switches it off; the press that lit
            // it is followed by its own release, so only a later one counts.
            if (m_singleLoopArmed) {
                // Disarmed first, so the next lighting of LOOP starts the count again.
                m_singleLoopArmed = false;
                m_app.SetSingleClickLoop(false);
            } else if (m_app.State().single->loop) {
                m_singleLoopArmed = true;
            }
            m_host.RedrawPart(down);
            return;
        // The table is shown here at once rather than left to the next StateChanged.
        case Kind::LeftSquare:
        case Kind::RightSquare:
            if (!click) return;
            m_app.Editor().ButtonClick(row, down == wm::kLeftSquare.name ? ClickButton::Left : ClickButton::Right);
            m_host.ShowTable();
            return;
        case Kind::TypingBox:
            if (!click) return;
            m_app.Editor().TextToTypeClick(row);
            m_host.ShowTable();
            return;
        default: return;
    }
}

// Takes the place of the second press of a pair, so it stores the press as Press does; the release
// that follows needs it.
void WindowGestures::DoubleClick(WindowPart part, PointerButton button) {
    m_down = part.name;
    m_downRow = part.row;
    m_downButton = button;
    const bool left = button == PointerButton::Left;
    const Kind kind = KindOf(part);
    switch (kind) {
        case Kind::Background:
            if (left) m_host.Minimise();
            return;
        // Only the left button minimises. A quick second press of another button falls through to
        // PressOn, so the right one still opens the menu.
        case Kind::TitleStrip:
            if (left) {
                m_host.Minimise();
                return;
            }
            break;
        case Kind::HintLine: return;
        case Kind::LeftSquare:
        case Kind::RightSquare:
            // Its click came with the first press; this one sets every row.
            if (!left) return;
            m_app.Editor().ButtonDoubleClick(kind == Kind::LeftSquare ? ClickButton::Left : ClickButton::Right);
            m_host.ShowTable();
            return;
        case Kind::RowField:
            for (const wm::RowField& place : wm::kRowFields) {
                if (part.name == place.name) m_app.Editor().FieldDoubleClick(part.row, place.field);
            }
            return;
        default: break;
    }
    // Anywhere else the second press is a press like the first.
    PressOn(part, kind, button);
}

// The application may refuse the text while it is recording or a colour pick waits; the host then
// simply draws the hint line that is still in the state.
void WindowGestures::ShowHintText(const std::string& text) {
    m_app.ShowHint(text);
    m_host.ShowHint();
}

// A hint given as a plain pointer lands here first, since a std::string must not be made from
// null.
void WindowGestures::ShowHintText(const char* text) {
    // A control without a hint of its own leaves the line as it is.
    if (text) ShowHintText(std::string(text));
}

// Shows the hint of the part under the pointer, then may begin to drag the window. In the first
// switch, a case that breaks goes on to the drag check, and one that returns is no place to drag
// from.
void WindowGestures::Move(WindowPart part, bool leftHeld) {
    const Kind kind = KindOf(part);
    switch (kind) {
        case Kind::Background:
        case Kind::HintLine:
        case Kind::RowNumber: break;
        case Kind::TitleStrip:
        case Kind::PosPanel:
        case Kind::SinglePanel:
        // A part of a row that is gone also arrives as TablePanel while part.name still names the
        // row's part, so the hint is looked up under the table's own name.
        case Kind::TablePanel:
            // The panels and the title clear the hint line, and are places to drag from.
            ShowHintText(wm::Named(kind == Kind::TablePanel ? std::string_view(wm::kTableName) : part.name).hint);
            break;
        case Kind::JobField:
            for (const wm::JobFieldPlace& place : wm::kJobFields) {
                if (part.name != place.name) continue;
                ShowHintText(
                    SingleClickEditor::FieldHint(place.field, JobText(m_app.State().single->job, place.field)));
            }
            return;
        case Kind::RowField:
            // The hint is made from the field's present text. Reading Row(part.row) needs no check
            // here, because KindOf gives RowField only for a row in the table.
            for (const wm::RowField& place : wm::kRowFields) {
                if (part.name != place.name) continue;
                ShowHintText(
                    StepEditor::FieldHint(place.field, FieldText(m_app.State().table->Row(part.row), place.field)));
            }
            return;
        case Kind::LeftSquare: ShowHintText(wm::kLeftSquare.hint); return;
        case Kind::RightSquare: ShowHintText(wm::kRightSquare.hint); return;
        case Kind::TypingBox: ShowHintText(wm::kTypingBox.hint); return;
        case Kind::LiveY:
        case Kind::Marker: return;
        case Kind::LiveX:
        case Kind::Minimise:
        case Kind::Close:
        case Kind::OnTop:
        case Kind::SmallStart:
        case Kind::SmallLoop:
        case Kind::Start:
        case Kind::Stop:
        case Kind::Loop:
            // A button shows its own hint, and is no place to drag from.
            ShowHintText(wm::Named(part.name).hint);
            return;
    }
    if (!leftHeld || !m_held.empty()) return;
    // A drag begins where a press may begin one, not from a button held down.
    if (!m_down.empty()) {
        // The pointer may have moved since the press, so the place of the press is tested as well:
        // pressing in a step's field and sliding onto the panel starts no drag. With no press
        // remembered, the part under the pointer decides alone.
        switch (KindOf(WindowPart{m_down, m_downRow})) {
            case Kind::Background:
            case Kind::TitleStrip:
            case Kind::HintLine:
            case Kind::PosPanel:
            case Kind::SinglePanel:
            case Kind::TablePanel:
            case Kind::RowNumber: break;
            default: return;
        }
    }
    m_host.BeginDrag();
}

// One call may carry several changes at once, so each is tested on its own instead of in an else
// chain.
void WindowGestures::StateChanged(StateChanges changes) {
    const EngineState& state = m_app.State();
    // Rows and panels first: the other parts draw into them.
    if (changes.Has(StateChange::Layout)) {
        m_host.ShowLayout();
        m_host.SetMenuCaption("OneOrMulti", m_app.Editor().ModeCaption());
    }
    if (changes.Has(StateChange::Hint)) m_host.ShowHint();
    if (changes.Has(StateChange::Table) || changes.Has(StateChange::StepColours) || changes.Has(StateChange::Marks)) {
        m_host.ShowTable();
    }
    if (changes.Has(StateChange::Run)) {
        m_host.ShowOnTop();
        for (const char* part : {kOnTop, kLoop, kStart, kStop}) m_host.RedrawPart(part);
        ShowCounterItem();
    }
    // Without the reset below, a LOOP that was armed and then stopped elsewhere would stay armed,
    // and the release of the very press that lights it again would switch it off.
    if (changes.Has(StateChange::Single)) {
        // A LOOP switched off elsewhere (STOP, the run's end) is not armed any more.
        if (!state.single->loop) m_singleLoopArmed = false;
        m_host.ShowSingle();
        for (const char* part : {kSmallLoop, kSmallStart}) m_host.RedrawPart(part);
    }
    if (changes.Has(StateChange::Options) || changes.Has(StateChange::Single) || changes.Has(StateChange::Saver)) {
        ShowMenuState();
    }
    if (changes.Has(StateChange::Capture)) m_host.ShowReadOut();
}

// Brings the menu's check marks, conditional items and captions in line with the state.
void WindowGestures::ShowMenuState() {
    const EngineState& state = m_app.State();
    for (const MenuMark& mark : MenuMarks(state)) m_host.SetMenuChecked(mark.item, mark.checked);
    // Entries that are shown at all times are passed over; the host is told only about those whose
    // showing depends on a condition.
    for (const mm::Entry& entry : mm::Entries()) {
        if (entry.shown != mm::ShownWhen::Always) m_host.SetMenuShown(entry.name, mm::IsShown(entry, m_app));
    }
    for (const MenuCaption& item : MenuCaptions(state)) m_host.SetMenuCaption(item.item, item.caption);
    m_host.SetMenuCaption("OneOrMulti", m_app.Editor().ModeCaption());
}

// Asks for the caption anew each time. It is called when a run's state changes and on a press on
// the background, the title or the table panel.
void WindowGestures::ShowCounterItem() { m_host.SetMenuCaption("totclicks", m_app.Options().TotalClicksCaption()); }

}  // namespace tapwell
