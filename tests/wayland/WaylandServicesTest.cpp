// The factory's choice of backend: a wlroots compositor gets the wlroots
// backend, TAPWELL_BACKEND forces one or is refused with a reason.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "ScopedEnvironment.h"
#include "SwaySession.h"
#include "contracts/ServicesContract.h"
#include "platform/linux/BackendChoice.h"
#include "platform/CreateServices.h"
#include "platform/wayland/WlrootsInputOps.h"

namespace tapwell {
namespace {

using contract::ServicesContract;
using test::ScopedEnvironment;
using test::SwaySession;

// A Wayland session with no X display at all, on a sway of its own.
void EnterWaylandSession(ScopedEnvironment& environment, const SwaySession& session) {
    environment.Set("WAYLAND_DISPLAY", session.Display());
    environment.Set("DISPLAY", std::nullopt);
    environment.Set("TAPWELL_BACKEND", std::nullopt);
    environment.Set("SWAYSOCK", std::nullopt);
}

class WlrootsServicesSubject : public contract::ServicesSubject {
public:
    PlatformServices Create() override {
        m_session = std::make_unique<SwaySession>();
        EXPECT_TRUE(m_session->Ready()) << "sway did not start";
        EnterWaylandSession(m_environment, *m_session);
        return CreateServices();
    }
    DataFolderInputs Gather() override { return GatherDataFolderInputs(); }
    bool MakesDialogs() const override { return true; }
    bool KnowsWindowsVersion() const override { return false; }
    ScreenSize Screen() const override { return {SwaySession::kWidth, SwaySession::kHeight}; }
    std::string ProgramFileName() const override { return "test_wayland"; }
    std::string ConfigHomeVariable() const override { return "XDG_CONFIG_HOME"; }
    std::string HomeVariable() const override { return "HOME"; }
    void SetEnvironment(const std::string& name, const std::optional<std::string>& value) override {
        m_environment.Set(name, value);
    }

private:
    ScopedEnvironment m_environment;  // put back after the compositor has gone
    std::unique_ptr<SwaySession> m_session;
};

INSTANTIATE_TEST_SUITE_P(Wlroots, ServicesContract,
                         ::testing::Values(contract::ServicesBackend{
                             "Wlroots", [] { return std::make_unique<WlrootsServicesSubject>(); }}),
                         contract::ServicesBackendName);

TEST(BackendRequestTest, EachValueForcesABackendOrSaysWhyNot) {
    struct Case {
        std::optional<std::string> value;
        Backend backend;
        std::string problemPart;  // empty: no problem
    };
    const Case cases[] = {
        {std::nullopt, Backend::Auto, ""},
        {"", Backend::Auto, ""},
        {"x11", Backend::X11, ""},
        {"X11", Backend::X11, ""},
        {"wlroots", Backend::Wlroots, ""},
        {"kde", Backend::Kde, ""},
        {"KDE", Backend::Kde, ""},
        {"portal", Backend::Portal, ""},
        {"Portal", Backend::Portal, ""},
        {"gnome", Backend::Auto, "TAPWELL_BACKEND=gnome names no backend"},
        {"x\x1b[2J", Backend::Auto, "TAPWELL_BACKEND=x\\x1b[2J names no backend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        const BackendRequest request = ParseBackendRequest(c.value);
        EXPECT_EQ(request.backend, c.backend);
        if (c.problemPart.empty()) {
            EXPECT_EQ(request.problem, "");
        } else {
            EXPECT_NE(request.problem.find(c.problemPart), std::string::npos) << request.problem;
            EXPECT_NE(request.problem.find("x11, wlroots, kde and portal"), std::string::npos) << request.problem;
        }
    }
}

// What the session offers decides, unless TAPWELL_BACKEND says otherwise;
// a wrong value makes no service at all. With sway's IPC socket, Escape and
// F6 reach runs, and their events wake the loop.
TEST(WaylandCreateServicesTest, TheCompositorOrTheVariableChoosesTheBackend) {
    SwaySession session;
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    struct Case {
        std::optional<std::string> forced;
        bool swaySocket;
        std::string line;     // the backend line; empty: no services
        std::string problem;  // a part of the problem when there is one
    };
    const std::string unknownPointer =
        "wlroots (Wayland): the pointer's live position is unknown (the last one "
        "set is used); ";
    const Case cases[] = {
        {std::nullopt, false, unknownPointer + "Escape, F6 and F12 are not heard; Record Steps is off", ""},
        {"wlroots", false, unknownPointer + "Escape, F6 and F12 are not heard; Record Steps is off", ""},
        {std::nullopt, true,
         unknownPointer +
             "Escape and F6 act through sway's key bindings during a run; F12 and the digits are not heard; "
             "Record Steps is off",
         ""},
        {"x11", false, "", "Wayland session without X11 support"},
        {"kde", true, "", "does not give Tapwell KWin's fake input (org_kde_kwin_fake_input, version 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced.value_or("(unset)") + (c.swaySocket ? " with SWAYSOCK" : ""));
        ScopedEnvironment environment;
        EnterWaylandSession(environment, session);
        environment.Set("TAPWELL_BACKEND", c.forced);
        if (c.swaySocket) environment.Set("SWAYSOCK", session.IpcSocket());
        const PlatformServices services = CreateServices();
        if (c.line.empty()) {
            EXPECT_NE(services.problem.find(c.problem), std::string::npos) << services.problem;
            EXPECT_EQ(services.input, nullptr);
            EXPECT_EQ(services.eventLoop, nullptr);
            continue;
        }
        EXPECT_EQ(services.problem, "");
        EXPECT_EQ(services.backendLine, c.line);
        EXPECT_EQ(services.backendHint, c.swaySocket ? "Wayland: POS unknown" : "Wayland: no keys, no POS");
        // Without sway's bindings no key stops a run: the first START says what does.
        if (c.swaySocket) {
            EXPECT_EQ(services.stopRouteNotice, "");
        } else {
            EXPECT_NE(services.stopRouteNotice.find("run the command tapwell --stop"), std::string::npos)
                << services.stopRouteNotice;
        }
        EXPECT_EQ(static_cast<bool>(services.watchInput), c.swaySocket);
        // F12 is bound only when the window program asks: the player does not.
        EXPECT_EQ(static_cast<bool>(services.takeCaptureKey), c.swaySocket);
        ASSERT_NE(services.input, nullptr);
        EXPECT_EQ(services.input->GetScreenSize(), (ScreenSize{SwaySession::kWidth, SwaySession::kHeight}));
        // The screen is read where the pointer goes.
        ASSERT_NE(services.screen, nullptr);
        EXPECT_EQ(services.screen->CannotRead(), "");
        EXPECT_EQ(services.screen->Size(), services.input->GetScreenSize());
    }
}

// The window's polls sleep while the desktop is quiet: a click that click
// detection's overlay caught must wake the loop as a stop key does.
TEST(WaylandCreateServicesTest, AClickCaughtForClickDetectionWakesTheLoop) {
    SwaySession session;
    ASSERT_TRUE(session.Ready()) << "sway did not start";
    ScopedEnvironment environment;
    EnterWaylandSession(environment, session);
    environment.Set("SWAYSOCK", session.IpcSocket());
    PlatformServices services = CreateServices();
    ASSERT_NE(services.input, nullptr) << services.problem;
    ASSERT_TRUE(services.watchInput);
    std::string problem;
    std::unique_ptr<WlrootsInputOps> user = WlrootsInputOps::Open(session.Display().c_str(), problem);
    ASSERT_NE(user, nullptr) << problem;
    ASSERT_TRUE(user->SetCursorPos(200, 300));

    bool woke = false;
    services.watchInput([&woke] { woke = true; });
    services.input->CatchClicks(true);
    auto spin = [&woke](std::chrono::milliseconds span, bool untilWoken) {
        const auto deadline = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < deadline && !(untilWoken && woke)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    spin(std::chrono::milliseconds(200), false);  // what showing the overlay brought
    woke = false;
    ASSERT_TRUE(user->ClickLeft());
    spin(std::chrono::seconds(3), true);
    EXPECT_TRUE(woke) << "the caught click did not wake the loop";
    EXPECT_NE(services.input->GetAsyncKeyState(kVkLButton), 0);
    EXPECT_EQ(services.input->GetLeftPressPos(), (ScreenPoint{200, 300}));
    services.input->CatchClicks(false);
    services.watchInput({});
}

// A compositor without the protocols (here: none answering) and no X display.
TEST(WaylandCreateServicesTest, AWaylandSessionWithoutThemOrXSaysWhatIsMissing) {
    test::TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("WAYLAND_DISPLAY", (folder / "wayland-none").string());
    environment.Set("DISPLAY", std::nullopt);
    environment.Set("TAPWELL_BACKEND", std::nullopt);
    const PlatformServices services = CreateServices();
    EXPECT_NE(services.problem.find("offers no virtual pointer and keyboard"), std::string::npos) << services.problem;
    EXPECT_EQ(services.input, nullptr);
}

}  // namespace
}  // namespace tapwell
