#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputOps.h"
#include "platform/portal/CompositorKeymap.h"
#include "platform/portal/RemoteDesktopSession.h"

namespace tapwell {

// The desktop through a remote-desktop session (GNOME: the RemoteDesktop
// portal, or mutter's own API where no portal runs): the pointer moves in
// absolute positions on the streamed monitor, which is the screen; buttons
// are Linux input codes; typing sends keysyms from the X11 key table, which
// the compositor types with keys of its own keyboard map.
//
// What it cannot do:
// - read the pointer: GetCursorPos returns where Tapwell last put it, the
//   pointer is never live (POS says it cannot know), and a capture finds
//   nothing (mutter offers no overlay to find it with);
// - hear keys or buttons pressed elsewhere: GetAsyncKeyState knows only
//   Tapwell's own clicks, so Escape, F6 and F12 are not heard (the desktop's
//   shortcuts to tapwell --stop, --pause and --capture are);
// - type a character that the compositor's keyboard map has no key for:
//   such strokes are left out and given by TakeUntypedStrokes;
// - reach monitors other than the one streamed (the primary one).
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

    ScreenPoint GetCursorPos() override { return m_lastPos; }
    bool PointerIsLive() override { return false; }
    std::optional<ScreenPoint> PointerForCapture() override { return std::nullopt; }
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

    std::unique_ptr<RemoteDesktopSession> m_session;
    std::string m_waylandDisplay;
    std::optional<CompositorKeymap> m_keymap;
    int m_keymapTries = 0;
    ScreenPoint m_lastPos;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    std::optional<ScreenPoint> m_leftPressAt;
    std::vector<KeyStroke> m_untyped;
};

}  // namespace tapwell
