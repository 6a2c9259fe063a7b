// The player plays steps that wait for the screen: their pictures lie beside
// the file played (the player runs a private copy of it).
#include <gtest/gtest.h>

#include <sstream>

#include "app/Player.h"
#include "common/Png.h"
#include "helpers/Pictures.h"
#include "helpers/TempFolder.h"
#include "platform/fake/FakeAutostart.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeScreen.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/RecordingShell.h"
#include "platform/fake/ScriptedDialogs.h"
#include "platform/fake/VirtualEventLoop.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;

TEST(PlayerConditionTest, APictureBesideThePlayedFileIsWaitedForAndClicked) {
    test::TempFolder home;
    const Image picture = test::ButtonImage(30, 20);
    home.Write("ok.png", EncodePng(picture));
    // One step with a stored place of 100,200, a 1 s wait and a 5 s timeout for the picture;
    // Loop=no lets the run end by itself after one pass.
    home.Write("Settings.ini",
               "[StepCount]\r\n#=1\r\n[X]\r\n0=100\r\n[Y]\r\n0=200\r\n[MIN]\r\n0=0\r\n[SEC]\r\n0=1\r\n"
               "[#]\r\n0=1\r\n[L]\r\n0=0\r\n[WaitFor]\r\n0=picture\r\n[WaitPicture]\r\n0=ok.png\r\n"
               "[WaitTimeout]\r\n0=5\r\n[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\n");
    VirtualEventLoop loop;
    FakeDesktop desktop;
    ScriptedDialogs dialogs{&loop};
    RecordingShell shell;
    FakeSystemInfo system;
    FakeAutostart autostart;
    FakeScreen screen{loop, {800, 600}, MakePixel(0, 0, 0)};
    // The picture appears 2.5 s into virtual time, past the step's 1 s wait and inside its 5 s
    // timeout, so a click at 1 s would show that the picture was not waited for.
    screen.Show(picture, {300, 400}, VirtualEventLoop::kStart + 2500ms);
    PlayRequest request;
    request.settings = (home / "Settings.ini").string();
    // Default.ini is never written here, so the step can only come from the file the request
    // names.
    Player player(std::move(request), home / "Default.ini");
    std::ostringstream out, err;
    ASSERT_EQ(player.Prepare(err), Player::kFinished) << err.str();
    EXPECT_EQ(player.Play(TapwellServices{desktop, loop, dialogs, shell, system, autostart, &screen}, out, err), 0)
        << err.str();
    // The click goes to the middle of the picture found, not to the stored 100,200: 300 + 30/2 =
    // 315 and 400 + 20/2 = 410. Comparing the whole log also rules out a second click.
    EXPECT_EQ(desktop.Log(), (std::vector<std::string>{"set 315,410", "left 315,410"}));
    // Planned for the poll that saw the picture.
    EXPECT_NE(out.str().find("step 1  planned 2.500 s  actual 2.500 s  late 0.0 ms  (315,410)  left  1 click"),
              std::string::npos)
        << out.str();
    EXPECT_TRUE(dialogs.Requests().empty());
}

}  // namespace
}  // namespace tapwell
