// The factory on a headless mutter of the test's own (mutter's API: no
// portal runs on the test's bus): the portal backend, with the pointer live
// from the screen cast's cursor metadata where the build reads PipeWire,
// and the first START's word on how to stop a run, since no key does.
#include <gtest/gtest.h>

#include <string>

#include "MutterSession.h"
#include "ScopedEnvironment.h"
#include "platform/CreateServices.h"
#include "platform/portal/CursorStream.h"

namespace tapwell {
namespace {

using test::MutterSession;
using test::ScopedEnvironment;

TEST(GnomeCreateServicesTest, ThePortalBackendSaysWhatStopsARunAndReadsThePointer) {
    MutterSession session;
    ASSERT_TRUE(session.Ready()) << session.Problem();
    ScopedEnvironment environment;
    environment.Set("WAYLAND_DISPLAY", session.Display());
    environment.Set("DBUS_SESSION_BUS_ADDRESS", session.BusAddress());
    environment.Set("XDG_RUNTIME_DIR", session.Runtime());
    environment.Set("DISPLAY", std::nullopt);
    environment.Set("SWAYSOCK", std::nullopt);
    environment.Set("TAPWELL_BACKEND", std::nullopt);
    environment.Set("QT_QPA_PLATFORM", "offscreen");
    const PlatformServices services = CreateServices();
    ASSERT_EQ(services.problem, "");
    ASSERT_NE(services.input, nullptr);
    EXPECT_EQ(services.backendLine.rfind("portal (Wayland): through mutter's remote-desktop API; ", 0), 0u)
        << services.backendLine;
    EXPECT_NE(services.stopRouteNotice.find("click STOP or run the command tapwell --stop"), std::string::npos)
        << services.stopRouteNotice;
    EXPECT_NE(services.stopRouteNotice.find("Settings > Keyboard > Keyboard Shortcuts > Custom Shortcuts"),
              std::string::npos)
        << services.stopRouteNotice;
    EXPECT_EQ(services.input->PointerIsLive(), CursorStream::Built());
    EXPECT_EQ(services.backendHint, CursorStream::Built() ? "No Esc: tapwell --stop" : "Wayland: no keys, no POS");
    EXPECT_EQ(services.input->GetScreenSize(), (ScreenSize{MutterSession::kWidth, MutterSession::kHeight}));
}

}  // namespace
}  // namespace tapwell
