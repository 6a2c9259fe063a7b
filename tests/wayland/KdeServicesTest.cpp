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
        std::string line;     // the backend line; empty: no services
        std::string problem;  // a part of the problem when there is one
    };
    const std::string kdeLine =
        "kde (Wayland): the pointer's live position is unknown (the last one set is used); Escape and F6 act "
        "through KDE's global shortcuts during a run; F12 and the digits are not heard; characters the keyboard layout "
        "lacks are pasted (Ctrl+V), the clipboard put back after; Record Steps is off";
    const Case cases[] = {
        {std::nullopt, kdeLine, ""},
        {"kde", kdeLine, ""},
        {"wlroots", "", "does not offer the virtual pointer and keyboard"},
        {"x11", "", "Wayland session without X11 support"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced.value_or("(unset)"));
        ScopedEnvironment environment;
        environment.Set("WAYLAND_DISPLAY", session.Display());
        environment.Set("DISPLAY", std::nullopt);
        environment.Set("SWAYSOCK", std::nullopt);
        environment.Set("TAPWELL_BACKEND", c.forced);
        const PlatformServices services = CreateServices();
        if (c.line.empty()) {
            EXPECT_NE(services.problem.find(c.problem), std::string::npos) << services.problem;
            EXPECT_EQ(services.input, nullptr);
            continue;
        }
        EXPECT_EQ(services.problem, "");
        EXPECT_EQ(services.backendLine, c.line);
        EXPECT_EQ(services.backendHint, "KDE: no F12, no POS");
        ASSERT_NE(services.input, nullptr);
        EXPECT_EQ(services.input->GetScreenSize(), (ScreenSize{KwinSession::kWidth, KwinSession::kHeight}));
    }
}

}  // namespace
}  // namespace tapwell
