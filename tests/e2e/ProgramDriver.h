// Drives the real program on an X server like a user, with xdotool: where its
// window and controls are, clicks and keys, and closing it as a user does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "E2eSupport.h"
#include "app/MenuModel.h"
#include "app/WindowModel.h"
#include "engine/InputOps.h"
#include "app/StepCount.h"
#include "helpers/TempFolder.h"
#include "helpers/XProbe.h"
#include "settings/ProfileFile.h"

namespace tapwell::test {

using namespace std::chrono_literals;

// Start-up places the main window here.
constexpr int kWindowLeft = 13;
constexpr int kWindowTop = 7;

struct WindowPlace {
    std::string id;
    int x = -1;
    int y = -1;
};

// Where the program's visible top-level window is now, as xdotool sees it.
// How many of the program's windows are on the screen (a popup menu is one).
inline std::size_t VisibleProgramWindows() {
    const std::string ids = ProgramOutput({"xdotool", "search", "--onlyvisible", "--classname", "^tapwell$"});
    return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), '\n'));
}

inline WindowPlace FindProgramWindow() {
    const std::string ids = ProgramOutput({"xdotool", "search", "--onlyvisible", "--classname", "^tapwell$"});
    WindowPlace place;
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        const std::string geometry = ProgramOutput({"xdotool", "getwindowgeometry", id});
        std::smatch match;
        if (std::regex_search(geometry, match, std::regex(R"(Position: (-?\d+),(-?\d+))"))) {
            place.id = id;
            place.x = std::stoi(match[1]);
            place.y = std::stoi(match[2]);
            if (place.x == kWindowLeft && place.y == kWindowTop) break;
        }
    }
    return place;
}

inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

inline bool ClickAt(int x, int y) {
    return RunProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}) == 0;
}

inline bool MoveTo(int x, int y) {
    return RunProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}) == 0;
}

inline bool PressKey(const std::string& key) { return RunProgram({"xdotool", "key", key}) == 0; }

// Types into whatever field has the keyboard focus, a key at a time.
inline bool TypeText(const std::string& text) { return RunProgram({"xdotool", "type", "--delay", "30", text}) == 0; }

namespace wm = window_model;

// Places in the step table, in the window's pixels, as the window model has them.
inline int RowTop(int row) { return wm::kTableRect.y + static_cast<int>(std::lround(wm::RowTop(row))); }

constexpr const wm::RowField& Column(StepField field) {
    for (const wm::RowField& column : wm::kRowFields) {
        if (column.field == field) return column;
    }
    throw std::out_of_range("no such column");
}
inline constexpr const wm::RowField& kSecondsColumn = Column(StepField::Seconds);
inline constexpr const wm::RowField& kXColumn = Column(StepField::X);
inline constexpr const wm::RowField& kYColumn = Column(StepField::Y);
inline constexpr const wm::RowField& kClicksColumn = Column(StepField::Clicks);

// Clicks into a row's field, which gives it the focus with the caret at the end.
inline bool ClickField(const WindowPlace& window, int row, const wm::RowField& column) {
    return ClickAt(window.x + wm::kTableRect.x + column.x + column.width / 2,
                   window.y + RowTop(row) + wm::kRowFieldHeight / 2);
}

// The square that makes a row click the right button.
inline bool ClickRightSquare(const WindowPlace& window, int row) {
    const wm::Rect square = wm::kRightSquare.rect.Moved(wm::kTableRect.x, RowTop(row));
    return ClickAt(window.x + square.CentreX(), window.y + square.CentreY());
}

// A row's step number: a left click opens its menu (add a note, wait for the screen).
inline ScreenPoint StepNumberPoint(const WindowPlace& window, int row) {
    const wm::Rect number = wm::kRowNumber.rect.Moved(wm::kTableRect.x, RowTop(row));
    return {window.x + number.CentreX(), window.y + number.CentreY()};
}

// The middle of a control of the window (one of the control bar's below a bar at `barTop`).
inline bool ClickControl(const WindowPlace& window, const char* name, double barTop = 0) {
    const wm::Rect r = wm::InWindow(wm::Named(name), barTop);
    return ClickAt(window.x + r.CentreX(), window.y + r.CentreY());
}

// Which entry of the main menu an item is, from 1, as the keyboard reaches
// it: separators left out. Every entry counts: this desktop records steps.
inline int MainMenuPosition(const char* item) {
    int position = 0;
    for (const menu_model::Entry& e : menu_model::Entries()) {
        if (std::string_view(e.menu) != menu_model::kMainMenu || e.kind == menu_model::Kind::Separator) continue;
        ++position;
        if (std::string_view(e.name) == item) return position;
    }
    ADD_FAILURE() << "no item " << item << " in the main menu";
    return 0;
}

// Clicks for a popup menu until one shows (more windows than `shown`): on a
// busy machine a window just placed may not have taken the first click, or a
// menu opened at once may close again when the target takes its focus back.
// `click` is given the try's number; each try clicks 4 pixels left of the
// last, so a menu that came late (it opens right of where it was asked for)
// is closed by the next click rather than chosen from.
inline bool ClickForMenu(std::size_t shown, const std::function<bool(int shift)>& click) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!click(-4 * attempt)) return false;
        if (WaitFor([&] { return VisibleProgramWindows() > shown; }, attempt == 2 ? 5s : 2s)) return true;
    }
    return false;
}

// Opens the main menu on the title strip (between its left end and the hint
// line), chooses an item with the keyboard, and waits until the menu is gone.
inline void ChooseFromMainMenu(const WindowPlace& window, const char* item) {
    const wm::Rect strip = wm::InWindow(wm::Named("Image18"), 0), hint = wm::InWindow(wm::Named("Text43"), 0);
    const std::size_t shown = VisibleProgramWindows();
    ASSERT_TRUE(ClickForMenu(shown, [&](int shift) {
        return RunProgram({"xdotool", "mousemove", std::to_string(window.x + (strip.x + hint.x) / 2 + shift),
                           std::to_string(window.y + strip.CentreY()), "click", "3"}) == 0;
    })) << "no menu opened";
    for (int i = MainMenuPosition(item); i > 0; --i) ASSERT_TRUE(PressKey("Down"));
    ASSERT_TRUE(PressKey("Return"));
    ASSERT_TRUE(WaitFor([&] { return VisibleProgramWindows() == shown; }, 5s)) << "the menu stayed open";
}

// Which entry of the step number's menu an item is, from 1, as the keyboard
// reaches it: separators left out.
inline int NoteMenuPosition(const char* item) {
    int position = 0;
    for (const menu_model::Entry& e : menu_model::Entries()) {
        if (std::string_view(e.menu) != menu_model::kNoteMenu || e.kind == menu_model::Kind::Separator) continue;
        ++position;
        if (std::string_view(e.name) == item) return position;
    }
    ADD_FAILURE() << "no item " << item << " in the step number's menu";
    return 0;
}

// Opens a row's step number menu with a click, chooses an item with the
// keyboard, and waits until the menu is gone.
inline void ChooseFromNoteMenu(const WindowPlace& window, int row, const char* item) {
    const ScreenPoint number = StepNumberPoint(window, row);
    const std::size_t shown = VisibleProgramWindows();
    ASSERT_TRUE(ClickForMenu(shown, [&](int shift) { return ClickAt(number.x + shift, number.y); }))
        << "no menu opened";
    for (int i = NoteMenuPosition(item); i > 0; --i) ASSERT_TRUE(PressKey("Down"));
    ASSERT_TRUE(PressKey("Return"));
    ASSERT_TRUE(WaitFor([&] { return VisibleProgramWindows() == shown; }, 5s)) << "the menu stayed open";
}

// Waits until the program's visible main window stands at its start-up place.
inline bool WaitForMainWindow(WindowPlace& window) {
    return WaitFor(
        [&] {
            window = FindProgramWindow();
            return window.x == kWindowLeft && window.y == kWindowTop;
        },
        20s);
}

// How a step's number is painted on the screen now: red while its step
// waits, green while it acts and through a run's closing second, the theme's
// idle colour otherwise.
enum class NumberPaint { Idle, Red, Green, Unreadable };

inline NumberPaint StepNumberPaint(const WindowPlace& window, int row) {
    const char* display = std::getenv("DISPLAY");
    XProbe probe(display ? display : "");
    if (!probe.Connected()) return NumberPaint::Unreadable;
    const wm::Rect r = wm::kRowNumber.rect.Moved(wm::kTableRect.x, RowTop(row));
    const std::vector<std::uint32_t> pixels = probe.Pixels(window.x + r.x, window.y + r.y, r.width, r.height);
    if (pixels.empty()) return NumberPaint::Unreadable;
    // The glyphs' middles are the colour itself; their smoothed edges and the
    // ground lie between it and the background.
    for (const std::uint32_t pixel : pixels) {
        const std::uint32_t red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
        if (red > 200 && green < 80 && blue < 80) return NumberPaint::Red;
        if (green > 200 && red < 80 && blue < 80) return NumberPaint::Green;
    }
    return NumberPaint::Idle;
}

// Waits until a row's number shows the idle colour: the run that painted it
// red (waiting) or green (acting, then the closing second) is over.
inline bool WaitForIdleNumber(const WindowPlace& window, int row, std::chrono::milliseconds timeout = 20s) {
    return WaitFor([&] { return StepNumberPaint(window, row) == NumberPaint::Idle; }, timeout);
}

// Waits until the target has logged every event the server had for it
// before now: a Shift tapped now reaches it after all of them, in the
// server's order. Only for a target that keeps the keyboard focus (not
// shareFocus); its line is a modifier's, which the tests' filters leave out.
inline bool TargetCaughtUp(const TargetWindow& target, std::chrono::milliseconds timeout = 10s) {
    const auto isMark = [](const std::string& line) { return line.rfind("KeyPress keysym=Shift_L ", 0) == 0; };
    const std::size_t marks = target.WaitForLines(0, isMark, 0ms).size();
    if (!PressKey("Shift_L")) return false;
    return target.WaitForLines(marks + 1, isMark, timeout).size() > marks;
}

// START: the control bar's first image, below a table of `steps` rows.
inline bool ClickStart(const WindowPlace& window, int steps) {
    const TableLayout layout = StepCount::ComputeLayout(steps, steps);
    const wm::Rect start = wm::InWindow(wm::Named("Image5"), layout.frame5Top);
    return ClickAt(window.x + start.CentreX(), window.y + start.CentreY());
}

// The close image of the title bar, as a user closes the program.
inline ScreenPoint ClosePoint(const WindowPlace& window) {
    const wm::Rect close = wm::InWindow(wm::Named("Image3"), 0);
    return {window.x + close.CentreX(), window.y + close.CentreY()};
}
inline bool ClickClose(const WindowPlace& window) {
    const ScreenPoint at = ClosePoint(window);
    return ClickAt(at.x, at.y);
}

inline bool IsButtonLine(const std::string& line) { return line.rfind("Button", 0) == 0; }
// The button lines the target has logged so far.
inline std::vector<std::string> ButtonLines(const TargetWindow& target) {
    return target.WaitForLines(0, IsButtonLine, std::chrono::seconds(0));
}

// Closes the program as a user does and waits until shut-down has written
// the click counter `total`; the settings file as it was then written.
inline void CloseAndReadSettings(const WindowPlace& window, ChildProcess& program, const test::TempFolder& home,
                                 const std::string& total, ProfileFile& written) {
    ASSERT_TRUE(ClickClose(window));
    const auto totalWritten = [&] {
        return ProfileFile::FromBytes(home.Read("Settings.ini")).Read("Clicks", "Total#") == total;
    };
    ASSERT_TRUE(WaitFor(totalWritten, 10s)) << home.Read("Settings.ini");
    EXPECT_EQ(program.Wait(), 0);
    written = ProfileFile::FromBytes(home.Read("Settings.ini"));
}

// Where the pointer is now, as another program sees it.
inline ScreenPoint PointerNow() {
    const std::string out = ProgramOutput({"xdotool", "getmouselocation"});
    std::smatch match;
    if (!std::regex_search(out, match, std::regex(R"(x:(-?\d+) y:(-?\d+))"))) return {-1, -1};
    return {std::stoi(match[1]), std::stoi(match[2])};
}

}  // namespace tapwell::test
