// The Windows screen picker in-process on a real screen (wine's X11 driver
// on an Xvfb of its own, screen_picker_test.py): the picking window and the
// confirmation box are driven with mouse and key messages, and with the
// system's own input, from a timer that fires inside their modal loops; what
// they show is read back from the screen.
#include "platform/win32/Win32ScreenPicker.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/Win32ScreenReader.h"
#include "platform/win32/Win32Text.h"

// A namespace of its own: the test programs compile their files in batches.
namespace tapwell::screen_picker_test {
namespace {

// A still whose pixels tell where they are, pale: unlike the picker's dark
// boxes and its outline.
Pixel StillPixel(std::int32_t x, std::int32_t y) {
    return MakePixel(128 + (x * 7) % 128, 128 + (y * 5) % 128, 128 + ((x + y) * 3) % 128);
}

Image Still(std::int32_t width, std::int32_t height) {
    Image still(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) still.At(x, y) = StillPixel(x, y);
    }
    return still;
}

std::string PixelText(Pixel p) {
    std::ostringstream text;
    text << "(" << PixelRed(p) << ", " << PixelGreen(p) << ", " << PixelBlue(p) << ")";
    return text.str();
}

std::string RectText(const ScreenRect& r) {
    std::ostringstream text;
    text << r.width << " x " << r.height << " at " << r.x << ", " << r.y;
    return text.str();
}

std::string AnswerText(const std::optional<ScreenRect>& answer) {
    return answer ? RectText(*answer) : std::string("nothing");
}

// The picking window while it is shown.
HWND ShownPicker() {
    HWND picker = FindWindowW(Win32ScreenPicker::kPickerClass, nullptr);
    return picker != nullptr && IsWindowVisible(picker) ? picker : nullptr;
}

// The confirmation box while it is shown.
HWND ShownBox(const std::wstring& title) {
    HWND box = FindWindowW(L"#32770", title.c_str());
    return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

void TypeKey(WORD key) {
    INPUT strokes[2]{};
    for (INPUT& stroke : strokes) {
        stroke.type = INPUT_KEYBOARD;
        stroke.ki.wVk = key;
        stroke.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    }
    strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, strokes, sizeof(INPUT));
}

// The system's own pointer input: a move to a screen pixel, a left press or
// release where the pointer is.
void SystemMouse(DWORD flags, POINT at = {}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_MOVE) {
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        // The system's mapping takes floor(v * extent / 65536): the smallest v that gives the pixel.
        input.mi.dx = static_cast<LONG>(((at.x - left) * 65536LL + width - 1) / width);
        input.mi.dy = static_cast<LONG>(((at.y - top) * 65536LL + height - 1) / height);
        input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    }
    SendInput(1, &input, sizeof input);
}

// Steps run one a tick by a thread timer, which fires inside the picker's
// and the box's modal loops as in any other. A step that answers false runs
// again at the next tick: it waits for something. Past the time limit the
// test fails and the picker and the box are closed, so that the call under
// test returns.
class Script {
public:
    using Step = std::function<bool()>;

    explicit Script(std::vector<Step> steps) : m_steps(std::move(steps)), m_start(GetTickCount()) {
        s_running = this;
        m_timer = SetTimer(nullptr, 0, 15, &Script::Tick);
    }
    ~Script() {
        KillTimer(nullptr, m_timer);
        s_running = nullptr;
        EXPECT_EQ(m_next, m_steps.size()) << "the call returned before step " << m_next << " of the script";
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

private:
    static constexpr DWORD kLimitMilliseconds = 20000;
    static constexpr DWORD kReturnMilliseconds = 5000;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* self = s_running;
        if (self == nullptr || self->m_busy || self->m_givenUp) return;
        if (self->m_next == self->m_steps.size()) {
            // The timer fires only while the call under test runs.
            if (GetTickCount() - self->m_endedAt > kReturnMilliseconds) {
                self->GiveUp("the call did not return after the script's last step");
            }
            return;
        }
        self->m_busy = true;
        if (self->m_steps[self->m_next]()) {
            ++self->m_next;
            self->m_endedAt = GetTickCount();
        }
        self->m_busy = false;
        if (self->m_next < self->m_steps.size() && GetTickCount() - self->m_start > kLimitMilliseconds) {
            self->GiveUp("step " + std::to_string(self->m_next) + " of the script did not end in time");
        }
    }

    void GiveUp(const std::string& why) {
        ADD_FAILURE() << why;
        m_givenUp = true;
        m_next = m_steps.size();
        if (HWND picker = ShownPicker()) PostMessageW(picker, WM_CLOSE, 0, 0);
        if (HWND box = FindWindowW(L"#32770", nullptr)) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    }

    static inline Script* s_running = nullptr;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    DWORD m_endedAt = 0;  // when the last step ended
    bool m_busy = false;
    bool m_givenUp = false;
    DWORD m_start;
    UINT_PTR m_timer = 0;
};

using Step = Script::Step;

// Waits for the picking window and keeps its handle in `picker`.
Step PickerShown(HWND& picker) {
    return [&picker] {
        picker = ShownPicker();
        return picker != nullptr;
    };
}

Step BoxShown(HWND& box, const std::wstring& title) {
    return [&box, title] {
        box = ShownBox(title);
        return box != nullptr;
    };
}

// A mouse message to the picker at a screen pixel, as the system would send it.
Step Mouse(HWND& picker, UINT message, POINT at, WPARAM buttons = 0) {
    return [&picker, message, at, buttons] {
        const LPARAM client =
            MAKELPARAM(at.x - GetSystemMetrics(SM_XVIRTUALSCREEN), at.y - GetSystemMetrics(SM_YVIRTUALSCREEN));
        SendMessageW(picker, message, buttons, client);
        return true;
    };
}

// A drag from `from` to `to` with the left button, by way of the middle,
// without the release.
std::vector<Step> DragWithoutRelease(HWND& picker, POINT from, POINT to) {
    const POINT middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    return {Mouse(picker, WM_MOUSEMOVE, from), Mouse(picker, WM_LBUTTONDOWN, from, MK_LBUTTON),
            Mouse(picker, WM_MOUSEMOVE, middle, MK_LBUTTON), Mouse(picker, WM_MOUSEMOVE, to, MK_LBUTTON)};
}

Step Do(std::function<void()> action) {
    return [action = std::move(action)] {
        action();
        return true;
    };
}

// The screen as read now, and whether it shows what `shows` looks for (a
// sentence saying what is not so when it does not). Read again at each tick,
// as the window system may take a moment to put the window's pixels on the
// screen; the test fails when it does not show it within some seconds.
using ScreenCheck = std::function<std::string(const Image& screen)>;

Step ScreenShows(ScreenCheck shows) {
    auto since = std::make_shared<DWORD>(0);
    auto reader = std::make_shared<Win32ScreenReader>();
    return [shows = std::move(shows), since, reader] {
        if (*since == 0) *since = GetTickCount();
        const ScreenSize size = reader->Size();
        Image screen;
        const ScreenRead read = reader->Read({0, 0, size.width, size.height}, screen);
        const std::string wrong = read ? shows(screen) : read.problem;
        if (wrong.empty()) return true;
        if (GetTickCount() - *since < 3000) return false;
        ADD_FAILURE() << wrong;
        return true;
    };
}

// A screen check: these pixels are these colours.
struct ExpectedPixel {
    POINT at;
    Pixel colour;
};

ScreenCheck PixelsAre(std::vector<ExpectedPixel> expected) {
    return [expected = std::move(expected)](const Image& screen) -> std::string {
        for (const ExpectedPixel& e : expected) {
            const Pixel seen = screen.At(e.at.x, e.at.y);
            if (seen != e.colour) {
                return "at " + std::to_string(e.at.x) + ", " + std::to_string(e.at.y) + " the screen shows " +
                       PixelText(seen) + ", not " + PixelText(e.colour);
            }
        }
        return {};
    };
}

// Whether the still shows unchanged in every pixel of `area` (screen
// pixels), or (`covered`) some pixel of it is not the still's.
ScreenCheck StillIn(const Image& still, RECT area, bool covered = false) {
    return [&still, area, covered](const Image& screen) -> std::string {
        for (LONG y = area.top; y < area.bottom; ++y) {
            for (LONG x = area.left; x < area.right; ++x) {
                const bool same = screen.At(x, y) == still.At(x, y);
                if (!same && !covered) {
                    return "at " + std::to_string(x) + ", " + std::to_string(y) + " the screen shows " +
                           PixelText(screen.At(x, y)) + ", not the still's " + PixelText(still.At(x, y));
                }
                if (!same) return {};
            }
        }
        if (covered) return "nothing covers the still in the area looked at";
        return {};
    };
}

constexpr Pixel kWhite = MakePixel(255, 255, 255);
constexpr Pixel kBlack = MakePixel(0, 0, 0);
constexpr Pixel kOutside = MakePixel(48, 48, 48);

class ScreenPickerTest : public ::testing::Test {
protected:
    ScreenPickerTest() {
        const ScreenSize size = Win32ScreenReader().Size();
        width = size.width;
        height = size.height;
        still = Still(width, height);
    }

    // Where the prompt may be at the top, and at the bottom, of the screen
    // (one monitor here): its box is at most 60% of the screen wide, centred.
    RECT TopBand() const { return {width * 15 / 100, 0, width * 85 / 100, 110}; }
    RECT BottomBand() const { return {width * 15 / 100, height - 110, width * 85 / 100, height}; }

    std::int32_t width = 0;
    std::int32_t height = 0;
    Image still;
    Win32ScreenPicker picker;
    HWND shown = nullptr;
};

// The picking window lies over the whole virtual desktop, on top of every
// other window, takes the keyboard and shows the cross-hair; the still shows
// in it unchanged everywhere but under the prompt, which is in a box at the
// top. Escape typed ends it without a rectangle.
TEST_F(ScreenPickerTest, TheStillCoversTheScreenWithThePromptAtTheTopAndEscapeEndsIt) {
    const RECT top = TopBand();
    std::optional<ScreenRect> answer;
    {
        Script script({PickerShown(shown), Do([&] {
                           RECT place{};
                           GetWindowRect(shown, &place);
                           EXPECT_EQ(place.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
                           EXPECT_EQ(place.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
                           EXPECT_EQ(place.right - place.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
                           EXPECT_EQ(place.bottom - place.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
                           EXPECT_NE(GetWindowLongPtrW(shown, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
                           EXPECT_EQ(GetForegroundWindow(), shown);
                           EXPECT_EQ(GetFocus(), shown);
                           EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(shown, GCLP_HCURSOR)),
                                     LoadCursorW(nullptr, MAKEINTRESOURCEW(32515)));
                       }),
                       ScreenShows(StillIn(still, {0, top.bottom, width, height})),
                       ScreenShows(StillIn(still, {0, 0, top.left, top.bottom})),
                       ScreenShows(StillIn(still, {top.right, 0, width, top.bottom})),
                       ScreenShows(StillIn(still, top, true)), Do([] { TypeKey(VK_ESCAPE); })});
        answer = picker.PickRegion(still, "Drag over the picture to wait for");
    }
    EXPECT_FALSE(answer.has_value()) << AnswerText(answer);
    EXPECT_EQ(ShownPicker(), nullptr) << "the picking window is gone";
}

struct DragCase {
    const char* name;
    POINT from;
    POINT to;
};

// A drag in any direction picks the rectangle between the press and the
// release (the far edge left out); meanwhile the mouse is captured and the
// rectangle shows as an outline outside it, the still unchanged within.
TEST_F(ScreenPickerTest, ADragPicksTheRectangleBetweenPressAndReleaseInAnyDirection) {
    const ScreenRect expected{100, 150, 200, 110};
    for (const DragCase& c :
         {DragCase{"down and right", {100, 150}, {300, 260}}, DragCase{"up and left", {300, 260}, {100, 150}},
          DragCase{"up and right", {100, 260}, {300, 150}}, DragCase{"down and left", {300, 150}, {100, 260}}}) {
        SCOPED_TRACE(c.name);
        const LONG middleX = 200, middleY = 205;
        std::vector<Step> steps{PickerShown(shown)};
        for (Step& step : DragWithoutRelease(shown, c.from, c.to)) steps.push_back(std::move(step));
        steps.push_back(Do([&] { EXPECT_EQ(GetCapture(), shown) << "the mouse is captured during the drag"; }));
        steps.push_back(ScreenShows(PixelsAre({{{99, middleY}, kWhite},
                                               {{98, middleY}, kBlack},
                                               {{300, middleY}, kWhite},
                                               {{301, middleY}, kBlack},
                                               {{middleX, 149}, kWhite},
                                               {{middleX, 148}, kBlack},
                                               {{middleX, 260}, kWhite},
                                               {{middleX, 261}, kBlack}})));
        steps.push_back(ScreenShows(StillIn(still, {100, 150, 300, 260})));
        steps.push_back(Mouse(shown, WM_LBUTTONUP, c.to));
        std::optional<ScreenRect> answer;
        {
            Script script(std::move(steps));
            answer = picker.PickRegion(still, "Drag");
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, expected) << RectText(*answer);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// The system's own input reaches the picker wherever the pointer is: it
// lies over every window and takes the mouse.
TEST_F(ScreenPickerTest, TheSystemsPointerInputPicksARectangle) {
    std::optional<ScreenRect> answer;
    {
        Script script({PickerShown(shown), Do([] {
                           SystemMouse(MOUSEEVENTF_MOVE, {40, 420});
                       }),
                       Do([] { SystemMouse(MOUSEEVENTF_LEFTDOWN); }), Do([] {
                           SystemMouse(MOUSEEVENTF_MOVE, {200, 500});
                       }),
                       Do([] {
                           SystemMouse(MOUSEEVENTF_MOVE, {361, 587});
                       }),
                       Do([] { SystemMouse(MOUSEEVENTF_LEFTUP); })});
        answer = picker.PickRegion(still, "Drag");
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (ScreenRect{40, 420, 321, 167})) << RectText(*answer);
}

// The rectangle is held to the still; where the desktop reaches past the
// still the picker is dark.
TEST_F(ScreenPickerTest, TheRectangleIsClampedToTheStillAndTheDesktopBeyondItIsDark) {
    const Image small = Still(400, 300);
    std::vector<Step> steps{PickerShown(shown)};
    for (Step& step : DragWithoutRelease(shown, {350, 250}, {600, 500})) steps.push_back(std::move(step));
    steps.push_back(ScreenShows(PixelsAre({{{349, 275}, kWhite},
                                           {{399, 299}, StillPixel(399, 299)},
                                           {{400, 299}, kWhite},
                                           {{700, 600}, kOutside},
                                           {{width - 1, height - 1}, kOutside},
                                           {{10, 299}, StillPixel(10, 299)},
                                           {{10, 301}, kOutside}})));
    steps.push_back(Mouse(shown, WM_LBUTTONUP, {600, 500}));
    std::optional<ScreenRect> answer;
    {
        Script script(std::move(steps));
        answer = picker.PickRegion(small, "Drag");
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (ScreenRect{350, 250, 50, 50})) << RectText(*answer);
}

struct CancelCase {
    const char* name;
    std::function<std::vector<Step>(HWND& picker)> steps;
};

std::vector<Step> DragOf(HWND& picker, POINT from, POINT to) {
    std::vector<Step> steps = DragWithoutRelease(picker, from, to);
    steps.push_back(Mouse(picker, WM_LBUTTONUP, to));
    return steps;
}

// Nothing is picked when the user says so or the rectangle is too small.
TEST_F(ScreenPickerTest, EscapeTheRightButtonACloseAndATooSmallRectanglePickNothing) {
    const Image small = Still(400, 300);
    const CancelCase cases[] = {
        {"Escape typed", [](HWND&) { return std::vector<Step>{Do([] { TypeKey(VK_ESCAPE); })}; }},
        {"Escape typed during a drag",
         [](HWND& p) {
             std::vector<Step> steps = DragWithoutRelease(p, {50, 50}, {200, 200});
             steps.push_back(Do([] { TypeKey(VK_ESCAPE); }));
             return steps;
         }},
        {"the right button clicked",
         [](HWND& p) {
             return std::vector<Step>{Mouse(p, WM_RBUTTONDOWN, {80, 80}, MK_RBUTTON), Mouse(p, WM_RBUTTONUP, {80, 80})};
         }},
        {"the right button clicked during a drag",
         [](HWND& p) {
             std::vector<Step> steps = DragWithoutRelease(p, {50, 50}, {200, 200});
             steps.push_back(Mouse(p, WM_RBUTTONDOWN, {200, 200}, MK_LBUTTON | MK_RBUTTON));
             steps.push_back(Mouse(p, WM_RBUTTONUP, {200, 200}, MK_LBUTTON));
             return steps;
         }},
        {"closed from outside",
         [](HWND& p) { return std::vector<Step>{Do([&p] { PostMessageW(p, WM_CLOSE, 0, 0); })}; }},
        {"a click",
         [](HWND& p) {
             return DragOf(p, {120, 120}, {120, 120});
         }},
        {"a drag by one pixel",
         [](HWND& p) {
             return DragOf(p, {100, 100}, {101, 101});
         }},
        {"a drag one pixel low",
         [](HWND& p) {
             return DragOf(p, {100, 100}, {300, 101});
         }},
        {"a drag one pixel narrow",
         [](HWND& p) {
             return DragOf(p, {100, 100}, {99, 250});
         }},
        {"a drag one pixel into the still",
         [](HWND& p) {
             return DragOf(p, {399, 100}, {700, 200});
         }},
        {"a drag beyond the still",
         [](HWND& p) {
             return DragOf(p, {500, 400}, {700, 600});
         }},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> steps{PickerShown(shown)};
        for (Step& step : c.steps(shown)) steps.push_back(std::move(step));
        std::optional<ScreenRect> answer;
        {
            Script script(std::move(steps));
            answer = picker.PickRegion(small, "Drag");
        }
        EXPECT_FALSE(answer.has_value()) << AnswerText(answer);
        EXPECT_EQ(ShownPicker(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// The prompt moves to the bottom of the screen while the pointer is where
// it is at the top, so the still beneath it can be picked, and comes back.
TEST_F(ScreenPickerTest, ThePromptStepsAsideWhileThePointerIsOverIt) {
    const RECT top = TopBand(), bottom = BottomBand();
    std::optional<ScreenRect> answer;
    {
        Script script({PickerShown(shown), Mouse(shown, WM_MOUSEMOVE, {width / 2, height / 2}),
                       ScreenShows(StillIn(still, top, true)), ScreenShows(StillIn(still, bottom)),
                       Mouse(shown, WM_MOUSEMOVE, {width / 2, 30}), ScreenShows(StillIn(still, top)),
                       ScreenShows(StillIn(still, bottom, true)), Mouse(shown, WM_MOUSEMOVE, {width / 2, height / 2}),
                       ScreenShows(StillIn(still, top, true)), ScreenShows(StillIn(still, bottom)),
                       Do([&] { PostMessageW(shown, WM_CLOSE, 0, 0); })});
        answer = picker.PickRegion(still, "Drag over the picture to wait for");
    }
    EXPECT_FALSE(answer.has_value());
}

// A window of this thread for the picker and the box to belong to.
class OwnerWindow {
public:
    OwnerWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TapwellPickerOwner";
        RegisterClassW(&windowClass);
        m_window = CreateWindowExW(0, L"TapwellPickerOwner", L"Owner", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(m_window, SW_SHOW);
        SetForegroundWindow(m_window);
        SetActiveWindow(m_window);
    }
    ~OwnerWindow() { DestroyWindow(m_window); }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND Handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// While either is open the owner takes no input; afterwards it does, and it
// is the active window again.
TEST_F(ScreenPickerTest, TheOwnerIsDisabledWhileThePickerOrTheBoxIsOpenAndActiveAfterwards) {
    OwnerWindow owner;
    picker.SetOwner(owner.Handle());
    ASSERT_EQ(GetActiveWindow(), owner.Handle());
    {
        Script script({PickerShown(shown), Do([&] {
                           EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
                           EXPECT_EQ(GetWindow(shown, GW_OWNER), owner.Handle());
                       }),
                       Do([] { TypeKey(VK_ESCAPE); })});
        picker.PickRegion(still, "Drag");
    }
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_EQ(GetActiveWindow(), owner.Handle());
    HWND box = nullptr;
    {
        Script script({BoxShown(box, L"Picture"), Do([&] {
                           EXPECT_FALSE(IsWindowEnabled(owner.Handle()));
                           EXPECT_EQ(GetWindow(box, GW_OWNER), owner.Handle());
                           PostMessageW(box, WM_COMMAND, IDOK, 0);
                       })});
        EXPECT_TRUE(picker.ConfirmPicture(Still(30, 20), "Picture", "Wait for this?"));
    }
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_EQ(GetActiveWindow(), owner.Handle());
}

// --- The confirmation box

struct AnswerCase {
    const char* name;
    std::function<void(HWND box)> answer;
    bool confirmed;
};

HWND Control(HWND box, int id) { return GetDlgItem(box, id); }

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// OK and Enter confirm; Cancel, Escape and a close do not. The box shows
// the title and the text.
TEST_F(ScreenPickerTest, TheBoxConfirmsOnOkOrEnterOnly) {
    const AnswerCase cases[] = {
        {"OK clicked", [](HWND box) { SendMessageW(Control(box, IDOK), BM_CLICK, 0, 0); }, true},
        {"Enter typed", [](HWND) { TypeKey(VK_RETURN); }, true},
        {"Cancel clicked", [](HWND box) { SendMessageW(Control(box, IDCANCEL), BM_CLICK, 0, 0); }, false},
        {"Escape typed", [](HWND) { TypeKey(VK_ESCAPE); }, false},
        {"closed", [](HWND box) { PostMessageW(box, WM_CLOSE, 0, 0); }, false},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND box = nullptr;
        bool confirmed = !c.confirmed;
        {
            Script script({BoxShown(box, L"Wait for a picture"), Do([&] {
                               EXPECT_EQ(TextOf(Control(box, Win32ScreenPicker::kTextId)),
                                         L"Wait until this shows on the screen?");
                               EXPECT_EQ(GetForegroundWindow(), box);
                           }),
                           Do([&] { c.answer(box); })});
            confirmed =
                picker.ConfirmPicture(Still(40, 30), "Wait for a picture", "Wait until this shows on the screen?");
        }
        EXPECT_EQ(confirmed, c.confirmed);
        EXPECT_EQ(ShownBox(L"Wait for a picture"), nullptr);
    }
}

// A picture that fits shows at its size, pixel for pixel, in a frame, above
// the text.
TEST_F(ScreenPickerTest, TheBoxShowsAPictureThatFitsAtItsSize) {
    const Image picture = Still(64, 48);
    HWND box = nullptr;
    RECT place{};
    {
        Script script({BoxShown(box, L"Picture"), Do([&] {
                           HWND shownPicture = Control(box, Win32ScreenPicker::kPictureId);
                           GetWindowRect(shownPicture, &place);
                           RECT text{};
                           GetWindowRect(Control(box, Win32ScreenPicker::kTextId), &text);
                           EXPECT_EQ(place.right - place.left, 64 + 2);
                           EXPECT_EQ(place.bottom - place.top, 48 + 2);
                           EXPECT_LE(place.bottom, text.top) << "the picture is above the text";
                       }),
                       ScreenShows([&](const Image& screen) -> std::string {
                           for (int y = 0; y < picture.height; ++y) {
                               for (int x = 0; x < picture.width; ++x) {
                                   const Pixel seen = screen.At(place.left + 1 + x, place.top + 1 + y);
                                   if (seen != picture.At(x, y)) {
                                       return "the picture's pixel " + std::to_string(x) + ", " + std::to_string(y) +
                                              " shows as " + PixelText(seen) + ", not " + PixelText(picture.At(x, y));
                                   }
                               }
                           }
                           return {};
                       }),
                       Do([&] { PostMessageW(box, WM_COMMAND, IDOK, 0); })});
        EXPECT_TRUE(picker.ConfirmPicture(picture, "Picture", "Wait for this?"));
    }
}

// A picture larger than the share of the screen it may take is scaled down
// to it, its proportions kept.
TEST_F(ScreenPickerTest, TheBoxScalesALargePictureDownToFit) {
    // Four plain quarters: scaled, each still shows its colour at its middle.
    Image picture(1200, 900);
    const Pixel quarters[4] = {MakePixel(200, 40, 40), MakePixel(40, 160, 40), MakePixel(40, 40, 200),
                               MakePixel(220, 200, 60)};
    for (std::int32_t y = 0; y < picture.height; ++y) {
        for (std::int32_t x = 0; x < picture.width; ++x) {
            picture.At(x, y) = quarters[(y < 450 ? 0 : 2) + (x < 600 ? 0 : 1)];
        }
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    HWND box = nullptr;
    RECT place{};
    {
        Script script({BoxShown(box, L"Picture"), Do([&] {
                           GetWindowRect(Control(box, Win32ScreenPicker::kPictureId), &place);
                           const LONG shownWidth = place.right - place.left - 2,
                                      shownHeight = place.bottom - place.top - 2;
                           EXPECT_LE(shownWidth, (work.right - work.left) * 6 / 10);
                           EXPECT_LE(shownHeight, (work.bottom - work.top) * 6 / 10);
                           EXPECT_GE(shownHeight, (work.bottom - work.top) * 6 / 10 - 1) << "as large as it may be";
                           EXPECT_NEAR(shownWidth * 3.0 / 4.0, shownHeight, 1.0);
                           RECT frame{};
                           GetWindowRect(box, &frame);
                           EXPECT_GE(frame.left, work.left);
                           EXPECT_LE(frame.right, work.right);
                           EXPECT_GE(frame.top, work.top);
                           EXPECT_LE(frame.bottom, work.bottom);
                       }),
                       ScreenShows([&](const Image& screen) {
                           const LONG w = place.right - place.left - 2, h = place.bottom - place.top - 2;
                           std::vector<ExpectedPixel> middles;
                           for (int quarter = 0; quarter < 4; ++quarter) {
                               middles.push_back({{place.left + 1 + w / 4 + (quarter % 2) * w / 2,
                                                   place.top + 1 + h / 4 + (quarter / 2) * h / 2},
                                                  quarters[quarter]});
                           }
                           return PixelsAre(middles)(screen);
                       }),
                       Do([&] { PostMessageW(box, WM_COMMAND, IDCANCEL, 0); })});
        EXPECT_FALSE(picker.ConfirmPicture(picture, "Picture", "Wait for this?"));
    }
}

}  // namespace
}  // namespace tapwell::screen_picker_test
