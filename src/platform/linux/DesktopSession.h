#pragma once

#include <optional>
#include <string>

namespace tapwell {

// What the environment says of the desktop session this process runs in.
struct SessionEnvironment {
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> currentDesktop;  // XDG_CURRENT_DESKTOP
};

// This process's.
SessionEnvironment SessionFromEnvironment();

// The session as one line for the user and for bug reports: its kind
// (Wayland, X11 or none), the displays it names and the desktop's name, e.g.
// "Wayland (WAYLAND_DISPLAY=wayland-1, XWayland DISPLAY=:0), desktop KDE".
std::string DescribeSession(const SessionEnvironment& session);

}  // namespace tapwell
