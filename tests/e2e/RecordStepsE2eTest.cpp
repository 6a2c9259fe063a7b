// Record Steps on the real program: recording is turned on from the main
// menu, xdotool makes a session of clicks and typing in the target window,
// Escape ends it, and closing stores the table. Started again, the program
// plays the table back: the target receives the same events in the same
// order, with the recorded waits between the clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "E2eSupport.h"
#include "ProgramDriver.h"
#include "common/Png.h"
#include "helpers/KnownPicture.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "helpers/TempFolder.h"
#include "settings/ProfileFile.h"

namespace tapwell {
namespace {

using namespace std::chrono_literals;
using namespace test;

constexpr const char* kSettings =
    "[StepCount]\r\n#=1\r\n[Clicks]\r\nTotal#=0\r\n"
    "[FORM]\r\nLoop=no\r\nStartMin=0\r\nMouseSaver=0\r\nSmoothPointer=0\r\nAction=0\r\n";

// What the target received, without the modifier keys (how a typist reaches
// a character is its own affair) and without the times.
std::vector<std::string> Events(const std::vector<std::string>& lines) {
    std::vector<std::string> events;
    for (const std::string& line : lines) {
        LoggedKey key;
        if (ParseKeyPress(line, key)) {
            if (!IsModifierKeysym(key.keysym)) events.push_back("key " + key.keysym + " " + key.text);
        } else if (line.rfind("ButtonPress", 0) == 0) {
            events.push_back(line.substr(0, line.find(" t=")));
        }
    }
    return events;
}

// The server times of the button presses, in milliseconds.
std::vector<long> PressTimes(const std::vector<std::string>& lines) {
    std::vector<long> times;
    for (const std::string& line : lines) {
        std::smatch match;
        if (line.rfind("ButtonPress", 0) == 0 && std::regex_search(line, match, std::regex(R"( t=(\d+))")))
            times.push_back(std::stol(match[1]));
    }
    return times;
}

bool IsPress(const std::string& line) { return line.rfind("ButtonPress", 0) == 0; }

TEST(RecordStepsE2eTest, ARecordedSessionPlaysBackTheSameEventsWithTheRecordedWaits) {
    XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    TargetWindow target(/*shareFocus=*/false, /*times=*/true);
    ASSERT_TRUE(target.Ready());
    TempFolder home;
    home.Write("Settings.ini", kSettings);

    std::vector<std::string> recorded;
    ProfileFile written;
    {
        ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM});
        ASSERT_TRUE(program.Started());
        WindowPlace window;
        ASSERT_TRUE(WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;

        ASSERT_NO_FATAL_FAILURE(ChooseFromMainMenu(window, "recsteps"));
        const std::size_t before = target.Lines().size();
        // The session; xdotool's own sleeps time it ("type" takes every
        // word after it as text, so typing ends a command).
        ASSERT_EQ(RunProgram({"xdotool", "sleep", "0.7", "mousemove", "600", "300", "click", "1"}), 0);
        ASSERT_EQ(RunProgram({"xdotool", "type", "Hi!"}), 0);
        ASSERT_EQ(RunProgram({"xdotool", "key", "Return", "ctrl+a", "sleep", "1.2", "mousemove", "800", "500", "click",
                              "3", "sleep", "0.9", "mousemove", "400", "650", "click", "1"}),
                  0);
        ASSERT_EQ(RunProgram({"xdotool", "type", "ok"}), 0);
        ASSERT_EQ(RunProgram({"xdotool", "sleep", "0.5", "key", "Escape"}), 0);
        ASSERT_EQ(target.WaitForLines(3, IsPress, 10s).size(), 3u) << ::testing::PrintToString(target.Lines());
        // The recording hears the Escape before anything the server had after it.
        const auto isEscape = [](const std::string& line) { return line.rfind("KeyPress keysym=Escape ", 0) == 0; };
        ASSERT_EQ(target.WaitForLines(1, isEscape, 10s).size(), 1u) << ::testing::PrintToString(target.Lines());
        const std::vector<std::string> all = target.Lines();
        recorded.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // Not recorded: clicks after Escape.
        ASSERT_TRUE(ClickAt(900, 700));
        ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(window, program, home, "0", written));
    }

    EXPECT_EQ(written.Read("StepCount", "#"), "3");
    const std::vector<std::pair<std::string, std::string>> places = {{"600", "300"}, {"800", "500"}, {"400", "650"}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const std::string key = std::to_string(row);
        EXPECT_EQ(written.Read("X", key), places[static_cast<std::size_t>(row)].first);
        EXPECT_EQ(written.Read("Y", key), places[static_cast<std::size_t>(row)].second);
        EXPECT_EQ(written.Read("#", key), "1");
        EXPECT_EQ(written.Read("L", key), "0");
        EXPECT_EQ(written.Read("MIN", key), "0");
    }
    EXPECT_EQ(written.Read("RLClick", "0"), "0");
    EXPECT_EQ(written.Read("RLClick", "1"), "1");
    EXPECT_EQ(written.Read("RLClick", "2"), "0");
    EXPECT_EQ(written.Read("TextType", "0"), "Hi!{ENTER}^a");
    EXPECT_EQ(written.Read("TextSendEnabled", "0"), "1");
    EXPECT_EQ(written.Read("TextSendEnabled", "1"), "0");
    EXPECT_EQ(written.Read("TextType", "2"), "ok");
    EXPECT_EQ(written.Read("TextSendEnabled", "2"), "1");

    // The table's waits against the gaps the target saw while recording.
    const std::vector<long> recordedTimes = PressTimes(recorded);
    ASSERT_EQ(recordedTimes.size(), 3u);
    std::vector<double> tableWaits;
    for (int row = 1; row < 3; ++row) tableWaits.push_back(std::stod(written.Read("SEC", std::to_string(row))) * 1000);
    for (std::size_t i = 0; i < 2; ++i) {
        const double recordedGap = static_cast<double>(recordedTimes[i + 1] - recordedTimes[i]);
        std::printf("[ figures  ] step %zu: recorded gap %.0f ms, table %.0f ms (difference %+.0f ms)\n", i + 2,
                    recordedGap, tableWaits[i], tableWaits[i] - recordedGap);
        EXPECT_NEAR(tableWaits[i], recordedGap, 50.0) << "the table holds the wait to the nearest tenth";
    }

    // Played back.
    {
        ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM});
        ASSERT_TRUE(program.Started());
        WindowPlace window;
        ASSERT_TRUE(WaitForMainWindow(window));
        const std::vector<std::string> earlier = target.Lines();
        const std::size_t before = earlier.size();
        const auto pressesBefore = static_cast<std::size_t>(std::count_if(earlier.begin(), earlier.end(), IsPress));
        ASSERT_TRUE(ClickStart(window, 3));
        ASSERT_EQ(target.WaitForLines(pressesBefore + 3, IsPress, 20s).size(), pressesBefore + 3)
            << ::testing::PrintToString(target.Lines());
        // The last step's text follows its click; after the run's closing
        // second nothing more can come, and all it sent is in the log.
        ASSERT_TRUE(WaitForIdleNumber(window, 2)) << "the run did not end";
        ASSERT_TRUE(TargetCaughtUp(target)) << "the target logs nothing";
        const std::vector<std::string> all = target.Lines();
        const std::vector<std::string> played(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // A typing step presses End before its text, as every run does; the
        // Escape that ended the recording is no step.
        std::vector<std::string> expected = Events(recorded);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected.back(), "key Escape \x1B");
        expected.pop_back();
        std::vector<std::string> playedEvents = Events(played);
        std::erase(playedEvents, "key End ");
        EXPECT_EQ(playedEvents, expected);

        const std::vector<long> playedTimes = PressTimes(played);
        ASSERT_EQ(playedTimes.size(), 3u);
        for (std::size_t i = 0; i < 2; ++i) {
            const double playedGap = static_cast<double>(playedTimes[i + 1] - playedTimes[i]);
            const double recordedGap = static_cast<double>(recordedTimes[i + 1] - recordedTimes[i]);
            std::printf(
                "[ figures  ] step %zu: played gap %.0f ms, table %.0f ms (%+.0f ms), recorded %.0f ms (%+.0f ms)\n",
                i + 2, playedGap, tableWaits[i], playedGap - tableWaits[i], recordedGap, playedGap - recordedGap);
            EXPECT_NEAR(playedGap, tableWaits[i], 50.0);
        }
        ProfileFile after;
        ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(window, program, home, "3", after));
    }
}

// "Record pictures" checked from the menu: each recorded click waits for the
// square of screen around it, read through the X11 screen reader and stored
// beside the settings, the one at the screen's corner clipped and offset.
// Started again, the program waits for each and clicks where the user did.
TEST(RecordStepsE2eTest, RecordedClicksWaitForTheirPicturesAndPlayBackWhereTheyWere) {
    XvfbServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.Name().c_str(), 1);
    TargetWindow target(false, false, {"--show", std::to_string(kPictureX) + "," + std::to_string(kPictureY) + ",0"});
    ASSERT_TRUE(target.Ready());
    ASSERT_EQ(target
                  .WaitForLines(
                      1, [](const std::string& l) { return l.rfind("Shown ", 0) == 0; }, 10s)
                  .size(),
              1u);
    TempFolder home;
    home.Write("Settings.ini", kSettings);
    // Inside the picture, and the screen's far corner.
    const ScreenPoint inside{kPictureX + 32, kPictureY + 30};
    const ScreenPoint corner{XvfbServer::kWidth - 1, XvfbServer::kHeight - 1};

    ProfileFile written;
    {
        ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM});
        ASSERT_TRUE(program.Started());
        WindowPlace window;
        ASSERT_TRUE(WaitForMainWindow(window)) << "the main window is at " << window.x << "," << window.y;
        ASSERT_NO_FATAL_FAILURE(ChooseFromMainMenu(window, "recpics"));
        EXPECT_TRUE(WaitFor(
            [&] { return ProfileFile::FromBytes(home.Read("Settings.ini")).Read("FORM", "RecordPictures") == "1"; },
            5s))
            << home.Read("Settings.ini");
        ASSERT_NO_FATAL_FAILURE(ChooseFromMainMenu(window, "recsteps"));
        ASSERT_EQ(
            RunProgram({"xdotool", "sleep", "0.6", "mousemove", std::to_string(inside.x), std::to_string(inside.y),
                        "click", "1", "sleep", "0.7", "mousemove", std::to_string(corner.x), std::to_string(corner.y),
                        "click", "3", "sleep", "0.5", "key", "Escape"}),
            0);
        ASSERT_EQ(target.WaitForLines(2, IsPress, 10s).size(), 2u) << ::testing::PrintToString(target.Lines());
        std::this_thread::sleep_for(300ms);  // the recording hears the Escape
        ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(window, program, home, "0", written));
    }

    EXPECT_EQ(written.Read("StepCount", "#"), "2");
    EXPECT_EQ(written.Read("FORM", "RecordPictures"), "1");
    EXPECT_EQ(written.Read("X", "0"), std::to_string(inside.x));
    EXPECT_EQ(written.Read("Y", "0"), std::to_string(inside.y));
    EXPECT_EQ(written.Read("X", "1"), std::to_string(corner.x));
    EXPECT_EQ(written.Read("RLClick", "1"), "1");
    for (const char* row : {"0", "1"}) EXPECT_EQ(written.Read("WaitFor", row), "picture") << row;
    EXPECT_EQ(written.Read("WaitPicture", "0"), "recorded-1.png");
    EXPECT_EQ(written.Read("WaitPicture", "1"), "recorded-2.png");
    EXPECT_EQ(written.Read("WaitOffsetX", "0"), "");
    EXPECT_EQ(written.Read("WaitOffsetY", "0"), "");
    // The corner's square is cut to 25 x 25: its centre lies 12 pixels up and
    // left. It is all white, like the target's whole ground, so it is looked
    // for only where it was.
    EXPECT_EQ(written.Read("WaitOffsetX", "1"), "12");
    EXPECT_EQ(written.Read("WaitOffsetY", "1"), "12");
    EXPECT_EQ(written.Read("WaitLeft", "1"), std::to_string(corner.x - 24));
    EXPECT_EQ(written.Read("WaitTop", "1"), std::to_string(corner.y - 24));
    EXPECT_EQ(written.Read("WaitWidth", "1"), "25");
    EXPECT_EQ(written.Read("WaitHeight", "1"), "25");
    EXPECT_EQ(written.Read("WaitWidth", "0"), "");

    // The pictures hold what the screen showed: the known picture's pixels
    // around the first click, the target's white ground at the corner.
    const PngRead first = ReadPngFile(home / "recorded-1.png");
    ASSERT_TRUE(first.image) << first.problem;
    ASSERT_EQ(first.image->width, 48);
    ASSERT_EQ(first.image->height, 48);
    int different = 0;
    for (std::int32_t y = 0; y < 48; ++y) {
        for (std::int32_t x = 0; x < 48; ++x) {
            const Pixel expected = KnownPicturePixel(inside.x - 24 + x - kPictureX, inside.y - 24 + y - kPictureY);
            if (first.image->At(x, y) != (expected | 0xFF000000u)) ++different;
        }
    }
    EXPECT_EQ(different, 0);
    const PngRead second = ReadPngFile(home / "recorded-2.png");
    ASSERT_TRUE(second.image) << second.problem;
    EXPECT_EQ(*second.image, Image(25, 25, MakePixel(255, 255, 255)));

    // Played back: each step waits for its picture, there from the start,
    // and clicks at the recorded place.
    {
        ChildProcess program({"env", "QT_QPA_PLATFORM=xcb", "TAPWELL_HOME=" + home.Path().string(), TAPWELL_PROGRAM});
        ASSERT_TRUE(program.Started());
        WindowPlace window;
        ASSERT_TRUE(WaitForMainWindow(window));
        ASSERT_TRUE(ClickStart(window, 2));
        const std::vector<std::string> presses = target.WaitForLines(4, IsPress, 20s);
        ASSERT_EQ(presses.size(), 4u) << ::testing::PrintToString(target.Lines());
        EXPECT_EQ(presses[2], "ButtonPress button=1 x=" + std::to_string(inside.x) + " y=" + std::to_string(inside.y));
        EXPECT_EQ(presses[3], "ButtonPress button=3 x=" + std::to_string(corner.x) + " y=" + std::to_string(corner.y));
        ProfileFile after;
        ASSERT_NO_FATAL_FAILURE(CloseAndReadSettings(window, program, home, "2", after));
    }
}

}  // namespace
}  // namespace tapwell
