// The factory on KWin: a Wayland session whose compositor offers fake
// input and not the wlroots pair takes the kde backend, and
// TAPWELL_BACKEND forces one or says why it cannot be had.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "KwinSession.h"
#include "ScopedEnvironment.h"
#include "platform/CreateServices.h"

namespace tapwell {
namespace {

using test::KwinSession;
using test::ScopedEnvironment;

TEST(KdeCreateServicesTest, KwinsFakeInputIsChosenUnlessTheVariableSaysOtherwise) {
    KwinSession session({std::filesystem::read_symlink("/proc/self/exe")});
    ASSERT_TRUE(session.Ready()) << session.Problem();
    struct Case {
        std::optional<std::string> forced;
        bool bus;             // the session's bus, where KWin's shortcut service runs; else none
        std::string line;     // the backend line; empty: no services
        std::string hint;     // the hint at start
        std::string problem;  // a part of the problem when there is one
    };
    const std::string pointer = "kde (Wayland): the pointer's live position is unknown (the last one set is used); ";
    const std::string typing =
        "; characters the keyboard layout lacks are pasted (Ctrl+V), the clipboard put back after; Record Steps is off";
    const std::string withShortcuts =
        pointer + "Escape and F6 act through KDE's global shortcuts during a run; F12 and the digits are not heard" +
        typing;
    const std::string withoutShortcuts =
        pointer +
        "Escape, F6 and F12 are not heard (KDE's global shortcut service, org.kde.kglobalaccel, is not on the session "
        "bus): tapwell --stop stops a run, tapwell --pause pauses it" +
        typing;
    const Case cases[] = {
        {std::nullopt, true, withShortcuts, "KDE: POS unknown", ""},
        {"kde", true, withShortcuts, "KDE: POS unknown", ""},
        {std::nullopt, false, withoutShortcuts, "No Esc: tapwell --stop", ""},
        {"wlroots", true, "", "", "does not offer the virtual pointer and keyboard"},
        {"x11", true, "", "", "Wayland session without X11 support"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced.value_or("(unset)") + (c.bus ? " with the bus" : " without a bus"));
        ScopedEnvironment environment;
        environment.Set("WAYLAND_DISPLAY", session.Display());
        environment.Set("DISPLAY", std::nullopt);
        environment.Set("SWAYSOCK", std::nullopt);
        environment.Set("TAPWELL_BACKEND", c.forced);
        // No bus: none named, and none where sd-bus would look next.
        environment.Set("DBUS_SESSION_BUS_ADDRESS",
                        c.bus ? std::optional<std::string>(session.BusAddress()) : std::nullopt);
        if (!c.bus) environment.Set("XDG_RUNTIME_DIR", "/nonexistent");
        const PlatformServices services = CreateServices();
        if (c.line.empty()) {
            EXPECT_NE(services.problem.find(c.problem), std::string::npos) << services.problem;
            EXPECT_EQ(services.input, nullptr);
            continue;
        }
        EXPECT_EQ(services.problem, "");
        EXPECT_EQ(services.backendLine, c.line);
        EXPECT_EQ(services.backendHint, c.hint);
        // Without the shortcut service the first START says what stops a run.
        if (c.bus) {
            EXPECT_EQ(services.stopRouteNotice, "");
        } else {
            EXPECT_NE(services.stopRouteNotice.find("run the command tapwell --stop"), std::string::npos)
                << services.stopRouteNotice;
        }
        // F12 is asked for only where the service is there to give it.
        EXPECT_EQ(static_cast<bool>(services.takeCaptureKey), c.bus);
        ASSERT_NE(services.input, nullptr);
        EXPECT_EQ(services.input->GetScreenSize(), (ScreenSize{KwinSession::kWidth, KwinSession::kHeight}));
        // KWin's screenshots over the bus, for this program that an entry names.
        if (c.bus) {
            ASSERT_NE(services.screen, nullptr);
            EXPECT_EQ(services.screen->CannotRead(), "");
            EXPECT_EQ(services.screen->Size(), services.input->GetScreenSize());
        }
    }
}

}  // namespace
}  // namespace tapwell
