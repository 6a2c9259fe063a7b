/*
 * Checks the one-line description that DescribeSession gives of a session against a table of
 * environments.
 */
#include "platform/linux/DesktopSession.h"

#include <gtest/gtest.h>

namespace tapwell {
namespace {

TEST(DesktopSession, TheLineNamesTheKindTheDisplaysAndTheDesktop) {
    struct Case {
        SessionEnvironment session;
        const char* line;
    };
    for (const Case& c : {
             // The three values are the Wayland display, the X display and the desktop. Wayland
             // names the kind when both displays are set, and a missing desktop leaves its part
             // out.
             Case{{"wayland-1", std::nullopt, "sway"}, "Wayland (WAYLAND_DISPLAY=wayland-1), desktop sway"},
             Case{{"wayland-0", ":1", "KDE"}, "Wayland (WAYLAND_DISPLAY=wayland-0, XWayland DISPLAY=:1), desktop KDE"},
             Case{{std::nullopt, ":0", std::nullopt}, "X11 (DISPLAY=:0)"},
             Case{{std::nullopt, ":0", "XFCE"}, "X11 (DISPLAY=:0), desktop XFCE"},
             Case{{std::nullopt, std::nullopt, "GNOME"},
                  "none (neither WAYLAND_DISPLAY nor DISPLAY is set), desktop GNOME"},
         }) {
        EXPECT_EQ(DescribeSession(c.session), c.line);
    }
}

}  // namespace
}  // namespace tapwell
