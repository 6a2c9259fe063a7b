#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputOps.h"
#include "platform/portal/CompositorKeymap.h"
#include "platform/portal/CursorStream.h"
#include "platform/portal/RemoteDesktopSession.h"

namespace tapwell {

// The desktop through a remote-desktop session (GNOME: the RemoteDesktop
// portal, or mutter's own API where no portal runs): the screen is the box
// round the streamed monitors, in the compositor's logical layout; the
// pointer moves in absolute positions on the stream of the monitor a place
// is on (a place between monitors goes to the nearest one); buttons are
// Linux input codes; typing sends keysyms from the X11 key table, which
// the compositor types with keys of its own keyboard map.
//
// The pointer's place is read from the streams' cursor metadata over
// PipeWire (CursorStream), so it follows the user's moves: it is where the
// stream that saw it last says. A move of Tapwell's own counts from the
// moment it is made, until a stream has shown it. Where the stream carries no metadata (or the build has no
// PipeWire), the pointer is not live: GetCursorPos returns where Tapwell
// last put it, POS says it cannot know, and a capture finds nothing.
//
// What it cannot do:
// - hear keys or buttons pressed elsewhere: GetAsyncKeyState knows only
//   Tapwell's own clicks, so Escape, F6 and F12 are not heard (the desktop's
//   shortcuts to tapwell --stop, --pause and --capture are);
// - type a character that the compositor's keyboard map has no key for:
//   such strokes are left out and given by TakeUntypedStrokes;
// - reach monitors that are not streamed (through the portal, those the
//   user did not share).
class PortalInputOps final : public InputOps {
public:
    // Over a started session; the compositor's keyboard map is read from
    // the Wayland display `waylandDisplay` (empty: $WAYLAND_DISPLAY).
    PortalInputOps(std::unique_ptr<RemoteDesktopSession> session, std::string waylandDisplay);

    // Waits until the compositor's new virtual devices take events: it
    // drops the first ones on a seat that has no other devices.
    bool WarmUp();
    // What it cannot do, as the player's first line says it.
    std::string Limits() const;
    const RemoteDesktopSession& Session() const { return *m_session; }
    // The streams (one per monitor, or none where they carry no cursor
    // metadata or PipeWire cannot be read), their places in the layout,
    // the screen's top left corner there, and why there are none.
    const std::vector<std::unique_ptr<CursorStream>>& Streams() const { return m_cursors; }
    const std::vector<StreamPlace>& StreamPlaces() const { return m_streams; }
    ScreenPoint Origin() const { return m_origin; }
    const std::string& StreamProblem() const { return m_cursorProblem; }

    ScreenPoint GetCursorPos() override;
    bool PointerIsLive() override;
    std::optional<ScreenPoint> PointerForCapture() override;
    bool SetCursorPos(std::int32_t x, std::int32_t y) override;
    bool ClickLeft() override;
    bool ClickRight() override;
    bool MoveAbsolute(std::int32_t nx, std::int32_t ny) override;
    ScreenSize GetScreenSize() override;
    std::uint16_t GetAsyncKeyState(int virtualKey) override;
    ScreenPoint GetLeftPressPos() override { return m_leftPressAt ? *m_leftPressAt : m_lastPos; }
    bool SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) override;
    std::vector<KeyStroke> TakeUntypedStrokes() override;
    // No key pressed elsewhere reaches it.
    DigitKeys TakeDigitKeys(bool /*taken*/) override { return DigitKeys::NotHeard; }

private:
    bool Click(std::int32_t button, int virtualKey);
    // The keysym that types the stroke's key, or nothing where the compositor cannot.
    std::optional<std::uint32_t> KeysymFor(const KeyStroke& stroke) const;
    // A headless seat has a keyboard, and a map, only once the session's
    // virtual keyboard has typed: the map is asked for until it comes.
    void FetchKeymap();
    static constexpr int kKeymapTries = 8;
    // Why the pointer cannot be read; empty when it can.
    std::string CursorProblem() const;
    std::optional<CursorStream::Reading> LatestReading() const;

    std::unique_ptr<RemoteDesktopSession> m_session;
    std::string m_waylandDisplay;
    std::vector<StreamPlace> m_streams;
    ScreenPoint m_origin;  // the screen's top left in the layout
    ScreenSize m_size;
    std::optional<CompositorKeymap> m_keymap;
    int m_keymapTries = 0;
    ScreenPoint m_lastPos;
    std::vector<std::unique_ptr<CursorStream>> m_cursors;  // one per stream, or none
    std::string m_cursorProblem;
    // Tapwell's own last move, until a stream has shown it: when it was made,
    // and the places a late frame may still show meanwhile (where the streams
    // last showed the pointer, and Tapwell's own earlier moves), which are no
    // move of the user's however late they come.
    std::optional<std::chrono::steady_clock::time_point> m_ownMoveAt;
    std::vector<ScreenPoint> m_stalePlaces;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    std::optional<ScreenPoint> m_leftPressAt;
    std::vector<KeyStroke> m_untyped;
};

}  // namespace tapwell
