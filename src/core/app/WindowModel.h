#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/SingleClickEditor.h"
#include "common/ColourWords.h"
#include "engine/WindowHost.h"
#include "engine/WindowLayout.h"
#include "settings/Step.h"

// The main window, described once for every front-end and for the tests that
// drive it: each control's outside name (the object name the tests and the
// tutorial address), what it is, where it stands in design pixels, and the
// words it shows. Front-ends draw from this table; nothing here knows a toolkit.
namespace tapwell::window_model {

enum class Role {
    Window,       // the main window itself
    Panel,        // a frame that holds other controls
    TitleStrip,   // the painted strip that drags and minimises the window
    HintLine,     // the one-line read-out of what the pointer is over
    ImageButton,  // a painted button that acts when released
    Switch,       // a painted on/off button (ON TOP, LOOP)
    Marker,       // the small mark that opens the click-type menu
    ReadOut,      // an entry field the program writes and the user only reads
    Field,        // an entry field the user types in
    ScrollBar,
};

// Rounded half away from zero, as std::lround, in a constant expression.
constexpr int Rounded(double value) {
    const int whole = static_cast<int>(value);  // toward zero
    const double rest = value - whole;
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr int Right() const { return x + width; }
    constexpr int Bottom() const { return y + height; }
    constexpr bool Contains(int px, int py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    constexpr bool Inside(const Rect& outer) const {
        return x >= outer.x && y >= outer.y && Right() <= outer.Right() && Bottom() <= outer.Bottom();
    }
    constexpr Rect Moved(int dx, int dy) const { return Rect{x + dx, y + dy, width, height}; }
    constexpr int CentreX() const { return x + width / 2; }
    constexpr int CentreY() const { return y + height / 2; }
};

// A sans-serif face in design pixels. 0 pixels: the window's own font.
struct Font {
    int pixels = 0;
    bool bold = false;
};

inline constexpr Font kWindowFont{11, false};
inline constexpr Font kHintFont{10, false};
inline constexpr Font kReadOutFont{12, true};
inline constexpr Font kFieldFont{11, false};
inline constexpr Font kHeadingFont{11, true};
inline constexpr Font kNumberFont{11, true};

struct Control {
    const char* name;
    Role role;
    const char* parent;             // the panel it stands in; nullptr: the window
    Rect rect;                      // in its parent
    const char* caption = nullptr;  // a panel's title
    const char* hint = nullptr;     // the hint line while the pointer is over it; nullptr: no hint of its own
    const char* tooltip = nullptr;
    Font font{};
    int maxLength = 0;  // a field's typing limit; 0: none
};

// The window's own names.
inline constexpr const char* kWindowName = "frmMain";
inline constexpr const char* kTitleBarName = "Frame4";
inline constexpr const char* kControlBarName = "Frame5";
inline constexpr const char* kTableName = "Frame2";

// The panel of the step table; its height follows the table (TableLayout).
inline constexpr Rect kTableRect{8, 104, 237, 0};

// Every control of the main window outside the step table's rows, parents
// before their children. The control bar's place in the window follows the
// table: its y here is 0, and ControlBarTop gives the rest.
inline constexpr std::array<Control, 25> kControls{{
    {kWindowName,
     Role::Window,
     nullptr,
     {0, 0, static_cast<int>(layout::kWindowWidth), 0},
     nullptr,
     nullptr,
     nullptr,
     kWindowFont},
    {kTitleBarName, Role::Panel, nullptr, {6, -4, 242, 29}},
    {"Image18", Role::TitleStrip, kTitleBarName, {-3, 4, 248, 24}, nullptr, ""},
    {"Text43", Role::HintLine, kTitleBarName, {116, 11, 69, 13}, nullptr, nullptr, nullptr, kHintFont},
    {"Image4", Role::ImageButton, kTitleBarName, {188, 10, 16, 14}, nullptr, "Minimize"},
    {"Image3", Role::ImageButton, kTitleBarName, {222, 10, 16, 14}, nullptr, "CLOSE"},
    {"Frame1", Role::Panel, nullptr, {8, 24, 83, 81}, "POS", ""},
    {"Text1", Role::ReadOut, "Frame1", {32, 16, 35, 19}, nullptr, "X-AXIS", nullptr, kReadOutFont, kMaxPositionChars},
    {"Text2", Role::ReadOut, "Frame1", {32, 40, 35, 19}, nullptr, nullptr, nullptr, kReadOutFont, kMaxPositionChars},
    {"Image13", Role::Switch, "Frame1", {11, 64, 61, 14}, nullptr, "ONTOP"},
    {"Frame3", Role::Panel, nullptr, {92, 24, 153, 81}, "Single-Click", ""},
    // The job's fields, in the order Tab goes round them; their hints follow
    // what they hold (SingleClickEditor::FieldHint).
    {"Text3", Role::Field, "Frame3", {32, 16, 25, 19}, nullptr, nullptr, nullptr, kFieldFont, kMaxPositionChars},
    {"Text4", Role::Field, "Frame3", {32, 40, 25, 19}, nullptr, nullptr, nullptr, kFieldFont, kMaxPositionChars},
    {"Text5", Role::Field, "Frame3", {88, 16, 25, 19}, nullptr, nullptr, nullptr, kFieldFont},
    {"Text6", Role::Field, "Frame3", {88, 40, 25, 19}, nullptr, nullptr, nullptr, kFieldFont},
    {"Text7", Role::Field, "Frame3", {120, 28, 18, 19}, nullptr, nullptr, "# of clicks", kFieldFont},
    {"Image16", Role::Marker, "Frame3", {120, 48, 18, 8}},
    {"Image9", Role::ImageButton, "Frame3", {16, 64, 72, 13}, nullptr, "START"},
    {"Image11", Role::Switch, "Frame3", {96, 64, 42, 12}, nullptr, "LOOP"},
    {kTableName, Role::Panel, nullptr, kTableRect, "Multi-Click", ""},
    {"VScroll1", Role::ScrollBar, nullptr, {236, 110, 9, Rounded(layout::kViewHeight)}},
    {kControlBarName, Role::Panel, nullptr, {6, 0, 239, static_cast<int>(layout::kControlBarHeight)}},
    {"Image5", Role::ImageButton, kControlBarName, {4, 5, 104, 24}, nullptr, "START"},
    {"Image7", Role::ImageButton, kControlBarName, {113, 5, 71, 26}, nullptr, "STOP"},
    {"Image6", Role::Switch, kControlBarName, {188, 5, 48, 26}, nullptr, "LOOP"},
}};

// The control of that name; a name not in the table does not compile where
// it is asked for in a constant expression.
constexpr const Control& Named(std::string_view name) {
    for (const Control& c : kControls) {
        if (name == c.name) return c;
    }
    throw std::out_of_range("no control of that name");
}

// The Single-Click panel's fields by the job's field, in Tab's order.
struct JobFieldPlace {
    JobField field;
    const char* name;
};
inline constexpr std::array<JobFieldPlace, 5> kJobFields{{{JobField::X, "Text3"},
                                                          {JobField::Y, "Text4"},
                                                          {JobField::Minutes, "Text5"},
                                                          {JobField::Seconds, "Text6"},
                                                          {JobField::Clicks, "Text7"}}};

// A caption beside the fields: its text's top left corner, and where the
// field to its right begins (a caption ends a pixel before it).
struct Caption {
    const char* name;    // nullptr: none of its own
    const char* parent;  // the panel
    const char* text;
    int x, y;
    int fieldX;
};
inline constexpr std::array<Caption, 6> kCaptions{{
    {nullptr, "Frame1", "X=", 16, 17, 32},
    {nullptr, "Frame1", "Y=", 16, 42, 32},
    {"Label1(2)", "Frame3", "X=", 16, 17, 32},
    {"Label1(3)", "Frame3", "Y=", 16, 41, 32},
    {"Label1(4)", "Frame3", "Mins", 64, 17, 88},
    {"Label1(5)", "Frame3", "Secs", 62, 41, 88},
}};

// The step table. Rows are placed from the panel's top: row r's fields at
// RowTop(r) (before scrolling), each row one pitch below the last.
struct RowField {
    StepField field;
    const char* name;  // "Text10" is "Text10(r)" in row r
    int x, width;
    int maxLength;
};
// In the order Tab goes along a row.
inline constexpr std::array<RowField, 6> kRowFields{{
    {StepField::Minutes, "Text10", 32, 25, kMaxMinutesChars},
    {StepField::Seconds, "Text11", 56, 25, 0},
    {StepField::X, "Text8", 96, 25, kMaxPositionChars},
    {StepField::Y, "Text9", 120, 25, kMaxPositionChars},
    {StepField::Clicks, "Text12", 160, 18, 0},
    {StepField::Loops, "Text16", 208, 18, 0},
}};
inline constexpr int kRowFieldHeight = static_cast<int>(layout::kRowHeight);

// A painted spot of a row, from the row's top: the number and the squares.
struct RowSpot {
    const char* name;
    Rect rect;  // y from the row's top
    const char* hint;
    const char* tooltip;  // nullptr: the number's, which is the row's note
};
inline constexpr RowSpot kRowNumber{"Label8", {1, 3, 30, 19}, nullptr, nullptr};
inline constexpr RowSpot kLeftSquare{"Picture1", {180, -1, 9, 9}, "L Click", "Left Click"};
inline constexpr RowSpot kRightSquare{"Picture2", {188, -1, 9, 9}, "R Click", "Right Click"};
inline constexpr RowSpot kTypingBox{"Text14", {181, 9, 16, 10}, "TEXT", "Text To Type"};
// A short step number stands this far into its place; a long one moves left.
inline constexpr int kNumberIndent = 4;

// The column headings above the rows, and the lines between the columns.
struct Heading {
    const char* name;
    const char* text;
    int x;
};
inline constexpr int kHeadingTop = 16;
inline constexpr std::array<Heading, 6> kHeadings{{{"Label1(6)", "#", 8},
                                                   {"Label1(7)", "Interval", 36},
                                                   {"Label1(8)", "X", 104},
                                                   {"Label1(9)", "Y", 128},
                                                   {"Label1(10)", "Clicks", 160},
                                                   {"Label1(11)", "L", 212}}};
inline constexpr int kHeadingRuleTop = 33;  // the line under the headings, and the rules' top
inline constexpr std::array<int, 4> kColumnRules{24, 89, 152, 204};

// The step number a row shows: "1. " (the first keeps a space after its dot), "2.", ...
inline std::string StepNumberText(int row) { return row == 0 ? "1. " : std::to_string(row + 1) + "."; }

// Row r's top in the table panel, the panel's rows moved by `offset` (scrolled).
constexpr double RowTop(int row, double offset = 0) { return offset + layout::kRowTop + row * layout::kRowPitch; }

// The rows' view: how much of the table's panel (`panelHeight`) shows above
// the control bar at `controlBarTop` (design pixels, at least one), how many
// rows' controls cover it, and the first row in sight at a scroll offset
// (design pixels, 0 or less; the row above it too, partly hidden).
constexpr double TableViewHeight(double panelHeight, double controlBarTop) {
    return std::max(1.0, std::min(panelHeight, controlBarTop - kTableRect.y) + 1);
}
constexpr int RowsToCover(double viewHeight) { return static_cast<int>(viewHeight / layout::kRowPitch) + 3; }
inline int FirstRowInSight(double offset) {
    return std::max(static_cast<int>(std::floor(-offset / layout::kRowPitch)) - 1, 0);
}

// "Text8(3)": the name of a row's control.
inline std::string RowName(const char* base, int row) { return std::string(base) + "(" + std::to_string(row) + ")"; }

// Where a control stands in the window, given the control bar's top (the
// table's layout, TableLayout::frame5Top).
constexpr Rect InWindow(const Control& control, double controlBarTop) {
    Rect r = control.rect;
    if (std::string_view(control.name) == kControlBarName) r.y = Rounded(controlBarTop);
    if (control.parent) {
        const Rect p = InWindow(Named(control.parent), controlBarTop);
        r = r.Moved(p.x, p.y);
    }
    return r;
}

// The design colours, as colour words (red in the lowest byte).
inline constexpr ColourWord kBackground = 0x42362E;         // the window, unless a theme says otherwise
inline constexpr ColourWord kText = 0xEBE4DE;               // captions and headings
inline constexpr ColourWord kDisabledText = 0x8E8278;       // a disabled panel's captions
inline constexpr ColourWord kShadowLine = 0x221C18;         // the frames' dark line and the column rules
inline constexpr ColourWord kLightLine = 0x726256;          // the frames' light line
inline constexpr ColourWord kDisabledFieldText = 0x408080;  // a disabled field's text
inline constexpr ColourWord kFieldBack = kNavy;
inline constexpr ColourWord kFieldText = kYellow;
inline constexpr ColourWord kMarkedFieldBack = kRed;  // empty, or the tutorial's field
inline constexpr ColourWord kHintBack = kDarkGrey;
inline constexpr ColourWord kHintText = kGreen;

// The read-outs' tooltip where the desktop does not tell where the pointer is.
inline constexpr const char* kPointerUnknownTip =
    "This desktop tells no program where the pointer is, so it is not shown here. F12 and Click Detection "
    "still capture it.";

}  // namespace tapwell::window_model
