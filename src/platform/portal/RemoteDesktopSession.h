#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tapwell {

// Shift's keysym (Shift_L): the modifier around a stroke, and the tap that
// wakes a session's keyboard.
inline constexpr std::uint32_t kShiftLKeysym = 0xffe1;

// The monitor a remote-desktop session streams: where it lies in the
// compositor's logical layout and how large it is there.
struct StreamPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Where a stream's frames, and with them the cursor's metadata, are had: a
// PipeWire node, and the connection to PipeWire that reaches it.
struct CursorSource {
    std::uint32_t node = 0;
    // A connection the portal opened for us (ours to close); -1: the user's
    // own PipeWire ($XDG_RUNTIME_DIR/pipewire-0).
    int fd = -1;
};

// A started remote-desktop session with a stream of each monitor it reaches
// (one at least), whoever gave it: the RemoteDesktop portal (the desktop
// asks the user, who picks the monitors) or mutter's own API (every one).
// Each call returns once the compositor's side has taken the event; false
// when the session refused it or has gone.
class RemoteDesktopSession {
public:
    virtual ~RemoteDesktopSession() = default;

    // The streamed monitors' places in the layout, in the order the streams
    // are numbered below.
    virtual std::vector<StreamPlace> Streams() const = 0;
    // To (x, y) on stream `stream`, relative to its monitor's top left.
    virtual bool MovePointer(std::size_t stream, double x, double y) = 0;
    // button: a Linux input code (BTN_LEFT, BTN_RIGHT).
    virtual bool PointerButton(std::int32_t button, bool pressed) = 0;
    virtual bool Keysym(std::uint32_t keysym, bool pressed) = 0;
    // Makes the compositor create the session's virtual pointer and
    // keyboard, which it does at their first events: a pointer move by
    // nothing and a tap of Shift.
    virtual bool WakeDevices() = 0;
    // Waits until everything sent before has been handled by the compositor.
    virtual bool RoundTrip() = 0;
    // Stream `stream`'s PipeWire node where its frames carry the cursor's
    // place as metadata; nothing where the compositor does not offer that.
    // Each call hands out a new connection.
    virtual std::optional<CursorSource> Cursor(std::size_t stream) = 0;
    // Which monitors it cannot reach, as the player's first line says it;
    // empty where it reaches every one.
    virtual std::string MonitorsLimit() const = 0;
    // Where the session comes from, as the player's first line says it.
    virtual std::string Name() const = 0;
};

}  // namespace tapwell
