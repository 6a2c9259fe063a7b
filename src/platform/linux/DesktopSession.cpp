#include "platform/linux/DesktopSession.h"

#include <cstdlib>

namespace tapwell {

namespace {

std::optional<std::string> Named(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

SessionEnvironment SessionFromEnvironment() {
    return {Named("WAYLAND_DISPLAY"), Named("DISPLAY"), Named("XDG_CURRENT_DESKTOP")};
}

std::string DescribeSession(const SessionEnvironment& session) {
    std::string line;
    if (session.waylandDisplay) {
        line = "Wayland (WAYLAND_DISPLAY=" + *session.waylandDisplay;
        if (session.display) line += ", XWayland DISPLAY=" + *session.display;
        line += ")";
    } else if (session.display) {
        line = "X11 (DISPLAY=" + *session.display + ")";
    } else {
        line = "none (neither WAYLAND_DISPLAY nor DISPLAY is set)";
    }
    if (session.currentDesktop) line += ", desktop " + *session.currentDesktop;
    return line;
}

}  // namespace tapwell
