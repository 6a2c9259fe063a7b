#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputOps.h"
#include "engine/InputRecorder.h"
#include "platform/x11/X11KeyState.h"
#include "platform/x11/X11KeyboardMap.h"
#include "platform/x11/X11Typist.h"

// Xlib's own names; its header stays out of ours because its macros (None,
// Bool, KeyPress, ...) clash with Qt's.
struct _XDisplay;

namespace tapwell {

// The real desktop on X11, on a connection of its own. Pointer moves and
// clicks go through XTest here; key and button state is X11KeyState's, typing
// X11Typist's, over the one connection and keyboard map. The raw events that
// give the key state also give the user's clicks and keys to a recording.
class X11InputOps final : public InputOps, public InputRecorder {
public:
    // How long a character missing from the keyboard map keeps its spare key
    // code after the last typing (X11Typist); removed at the next call after
    // that, or when this object goes.
    static constexpr std::chrono::milliseconds kSpareKeyHold = X11Typist::kSpareKeyHold;

    // Connects to the display (nullptr: $DISPLAY). Nothing and a sentence for
    // the user in `problem` when there is no display or it lacks XTEST,
    // XInput 2 or XKEYBOARD.
    static std::unique_ptr<X11InputOps> Open(const char* displayName, std::string& problem);

    // The connection's socket: readable when key or button events wait, so an
    // event loop can react to a key at once instead of at the next poll.
    int ConnectionFd() const;
    // Called when a round trip has left events waiting in the connection's
    // queue: the socket is then no longer readable, so a watcher of it would
    // not see them until more input comes.
    void SetEventsQueuedListener(std::function<void()> listener) { m_onQueued = std::move(listener); }
    // One round trip to the server. Made again and again just before a
    // click is due, it keeps the server from falling asleep: a server whose
    // processor has gone idle takes a few hundred microseconds to wake for
    // the click on a virtual machine or in a deep sleep state.
    void KeepServerAwake();

    ~X11InputOps() override;
    X11InputOps(const X11InputOps&) = delete;
    X11InputOps& operator=(const X11InputOps&) = delete;

    ScreenPoint GetCursorPos() override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    bool SetCursorPosForClick(std::int32_t x, std::int32_t y) override;
    bool SendHeldInput() override;
    bool ClickLeft() override;
    void BeginClickBurst() override;
    void EndClickBurst() override;
    bool ClickRight() override;
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override;
    ScreenSize GetScreenSize() override;
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override;
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;
    bool FocusFollowedClick() override;
    InputRecorder* Recorder() override { return this; }

    // InputRecorder
    void StartRecording() override;
    void StopRecording() override;
    std::vector<RecordedInput> TakeRecorded() override;

private:
    using SteadyTime = std::chrono::steady_clock::time_point;

    X11InputOps(_XDisplay* display, int xiOpcode, int xkbEventBase);

    // The pointer on this screen (and the buttons held); false when it is on another.
    bool QueryPointer(ScreenPoint& at, unsigned int* buttons = nullptr);
    void DrainEvents(bool force);
    // Queues a move of the pointer, clamped to the screen; false when it could not be queued.
    bool QueueMotion(std::int32_t x, std::int32_t y);
    bool ClickButton(unsigned int button);
    bool Finish(bool wait);

    void NotifyIfQueued();
    // The child of the root that holds `window`, or `window` itself when it is
    // one; 0 when the tree cannot be read (the window has gone).
    unsigned long TopLevelOf(unsigned long window);
    // The server's time now, in its milliseconds: the time of a property
    // change on a window of ours, the one way X gives it.
    unsigned long ServerTimeNow();

    _XDisplay* m_display;
    std::function<void()> m_onQueued;
    int m_screen;
    unsigned long m_root;
    ScreenPoint m_lastPos;
    std::uint64_t m_errors = 0;  // X errors reported for this connection
    SteadyTime m_lastDrain{};
    // In a click burst, clicks wait in Xlib's buffer: it goes out when full,
    // at the next key state query (once a millisecond) and at the burst's end.
    bool m_inBurst = false;
    // A move queued for the next click and not yet sent.
    bool m_heldMove = false;
    // Where this program last put the pointer, until a click takes it; where
    // the last click went, when this program had put the pointer there.
    std::optional<ScreenPoint> m_placedAt;
    std::optional<ScreenPoint> m_clickedAt;
    int m_burstClicks = 0;
    static constexpr int kBurstSyncEvery = 128;
    unsigned long m_clockWindow = 0;  // an unmapped input-only window, made when first needed

    X11KeyboardMap m_keyMap;
    X11KeyState m_keyState;
    X11Typist m_typist;
};

}  // namespace tapwell
