#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/KeyStroke.h"

namespace tapwell {

class InputRecorder;

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// Virtual-key codes the program polls, and the right button its clicks press.
inline constexpr int kVkLButton = 0x01;
inline constexpr int kVkRButton = 0x02;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkF6 = 0x75;
inline constexpr int kVkF12 = 0x7B;
inline constexpr int kVk0 = 0x30;  // "0" .. "9" are 0x30 .. 0x39

// Key state bits as GetAsyncKeyState reports them.
inline constexpr std::uint16_t kKeyDownNow = 0x8000;
inline constexpr std::uint16_t kKeyPressedSinceLastQuery = 0x0001;

// What a desktop does with the main keyboard's digit keys for "Enable HotKeys".
enum class DigitKeys {
    Heard,     // it tells of them whoever has the focus, and the focused window gets them too
    Taken,     // it tells of them only by taking them: the focused window does not get them meanwhile
    NotHeard,  // it cannot tell of them
};

// The desktop's pointer, buttons and keyboard. Coordinates are pixels of the
// primary screen, origin top left. Called from the user-interface thread only.
// KeysFromOutside wraps a desktop and passes every method on: a method added
// here is added there too (its test compares the two on the fake desktop).
class InputOps {
public:
    virtual ~InputOps() = default;

    // The pointer position now; on failure the last position known (0, 0 at first).
    virtual ScreenPoint GetCursorPos() = 0;
    // Whether GetCursorPos follows the user's pointer now. False where the
    // desktop tells a program only where it put the pointer itself (at
    // times, or always): the live read-out then says it does not know, and
    // captures ask PointerForCapture.
    virtual bool PointerIsLive() { return true; }
    // Where the pointer is, for a capture. Where it cannot be read live this
    // may take the desktop some milliseconds to find out; nothing when it
    // cannot be known.
    virtual std::optional<ScreenPoint> PointerForCapture() { return GetCursorPos(); }
    // As PointerForCapture, and once the place is known calls `uncovered`
    // with it while the pointer itself is kept out of the screen's pixels,
    // for a read of what lies under it: a compositor that draws its pointer
    // into the screen (a software cursor) would otherwise give the pointer's
    // own colour there. `uncovered` must neither pump nor open a box.
    virtual std::optional<ScreenPoint> PointerForCaptureUncovered(const std::function<void(ScreenPoint)>& uncovered) {
        const std::optional<ScreenPoint> at = PointerForCapture();
        if (at && uncovered) uncovered(*at);
        return at;
    }
    // Places the pointer before the next click; false when the desktop refused.
    virtual bool SetCursorPos(std::int32_t x, std::int32_t y) = 0;
    // Places the pointer for the click the caller makes next: the desktop may
    // hold the move back and send it with that click. A caller that may end
    // up not clicking calls SendHeldInput (HeldPointerMove does).
    virtual bool SetCursorPosForClick(std::int32_t x, std::int32_t y) { return SetCursorPos(x, y); }
    // Sends a move that SetCursorPosForClick held back, if one is; true when
    // there was none or the desktop took it.
    virtual bool SendHeldInput() { return true; }
    // One whole left click (press and release) at the pointer, made by the
    // desktop when this returns (a burst may batch them); false on failure.
    virtual bool ClickLeft() = 0;
    // One whole right click at the pointer; false on failure.
    virtual bool ClickRight() = 0;
    // Moves the pointer to normalised 0..65535 coordinates over the primary screen; false on failure.
    virtual bool MoveAbsolute(std::int32_t nx, std::int32_t ny) = 0;
    // The primary screen in pixels; 0 x 0 when it cannot be known.
    virtual ScreenSize GetScreenSize() = 0;
    // Bit 15 while the key or button is down, bit 0 if pressed since this code's previous query; 0 on failure.
    virtual std::uint16_t GetAsyncKeyState(int virtualKey) = 0;
    // Where the pointer was when the left button last went down; the pointer now when that is not known.
    virtual ScreenPoint GetLeftPressPos() = 0;
    // Types the strokes into the focused window; with wait, returns after they were processed. False on failure.
    virtual bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) = 0;
    // The strokes that SendKeyStrokes left out since the previous call,
    // because the desktop has no key for them, in order; empty where every
    // stroke went out or the desktop cannot tell.
    virtual std::vector<KeyStroke> TakeUntypedStrokes() { return {}; }
    // Whether keys sent now go to the window under the pointer, which the
    // last click went to. A window manager that gives the focus to a clicked
    // window does so some time after the click, and keys sent before then go
    // to the window that had it. True where nothing hands the focus over or
    // the desktop cannot tell.
    virtual bool FocusFollowedClick() { return true; }

    // Many clicks at one place follow, as fast as they can go: until
    // EndClickBurst the desktop may send them on in batches rather than one by
    // one, as long as a key state query or EndClickBurst sends what is held.
    virtual void BeginClickBurst() {}
    virtual void EndClickBurst() {}

    // A run starts (true) or has ended (false). A desktop that hears no keys
    // pressed in other programs may take Escape and F6 for the run's time,
    // so that they reach GetAsyncKeyState, and give them back at its end.
    virtual void TakeStopKeys(bool /*taken*/) {}

    // "Enable HotKeys" is checked (true), or unchecked or the program ends
    // (false). A desktop that hears no keys pressed in other programs may
    // take the digit keys "0".."9" meanwhile, so that GetAsyncKeyState tells
    // each press (down now and pressed since the previous query, once), and
    // give them back. Says what becomes of the digits while they are wanted;
    // what it says to false does not count.
    virtual DigitKeys TakeDigitKeys(bool /*taken*/) { return DigitKeys::Heard; }

    // Click detection starts (true) or ends (false). A desktop that hears no
    // clicks meant for other programs may catch the user's clicks itself
    // meanwhile, so that GetAsyncKeyState(kVkLButton) and GetLeftPressPos
    // report them; those clicks then reach no other window.
    virtual void CatchClicks(bool /*on*/) {}

    // Listens to the user's own clicks and keys for recording them; null where
    // the desktop cannot tell them.
    virtual InputRecorder* Recorder() { return nullptr; }
};

// The last move before a step's clicks: sent with the first click where the
// desktop can, and in any case by the time this ends.
class HeldPointerMove {
public:
    explicit HeldPointerMove(InputOps& input) : m_input(input) {}
    ~HeldPointerMove() { m_input.SendHeldInput(); }
    HeldPointerMove(const HeldPointerMove&) = delete;
    HeldPointerMove& operator=(const HeldPointerMove&) = delete;

    bool MoveTo(ScreenPoint to) { return m_input.SetCursorPosForClick(to.x, to.y); }

private:
    InputOps& m_input;
};

}  // namespace tapwell
