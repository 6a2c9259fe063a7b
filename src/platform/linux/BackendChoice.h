#pragma once

#include <optional>
#include <string>

namespace tapwell {

// The desktop backends a session can use; the factory picks one.
enum class Backend { Auto, X11, Wlroots, Kde, Portal };

// What TAPWELL_BACKEND asks for: a backend, or why the value cannot be used.
struct BackendRequest {
    Backend backend = Backend::Auto;
    std::string problem;  // empty when the value is usable
};

// Reads TAPWELL_BACKEND's value (nothing or empty: the session decides).
// "x11", "wlroots", "kde" and "portal" force one; anything else is refused
// by name.
//
// Unforced, a Wayland session (WAYLAND_DISPLAY set) takes wlroots where its
// compositor offers the virtual pointer and keyboard, else kde where it
// offers KWin's fake input to Tapwell, else portal where the RemoteDesktop
// portal or mutter's remote-desktop API answers on the session bus (GNOME),
// else x11 (through XWayland); any other session takes x11.
BackendRequest ParseBackendRequest(const std::optional<std::string>& value);

// The backend's name as the player and the hint line say it.
const char* BackendName(Backend backend);

}  // namespace tapwell
