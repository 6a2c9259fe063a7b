#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/TargetWindow.h"
#include "helpers/XvfbServer.h"
#include "engine/EventLoop.h"

namespace tapwell::test {

// Where the end-to-end tests have the target show the known picture
// (--show X,Y,MS): its top left, off every step's own position.
inline constexpr int kPictureX = 801;
inline constexpr int kPictureY = 603;

// The fixture of the end-to-end tests: each test on an X server of its own,
// which DISPLAY names for everything the test starts. A fixture that sets up
// more calls this SetUp first and stops on its failure.
class OwnDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", m_server.Name().c_str(), 1);
    }

    XvfbServer m_server;
};

// Runs the event loop until `done` holds or the time is up; whether it held.
inline bool RunLoopUntil(EventLoop& loop, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const TimePoint deadline = loop.Now() + timeout;
    while (!done()) {
        if (loop.Now() >= deadline) return false;
        loop.WaitForEvents(std::min(deadline, loop.Now() + std::chrono::milliseconds(10)));
    }
    return true;
}

// Runs a program to its end and returns its standard output.
inline std::string ProgramOutput(const std::vector<std::string>& args) {
    ChildProcess child(args, true);
    std::string output, line;
    while (child.ReadLine(line, std::chrono::seconds(10))) output += line + "\n";
    child.Wait();
    return output;
}

// Everything the target logged before the first line that `isMarker` picks,
// once that line has come; every line when it does not come in time.
inline std::vector<std::string> LinesBefore(const TargetWindow& target,
                                            const std::function<bool(const std::string&)>& isMarker,
                                            std::chrono::milliseconds timeout) {
    target.WaitForLines(1, isMarker, timeout);
    std::vector<std::string> before;
    for (const std::string& line : target.Lines()) {
        if (isMarker(line)) break;
        before.push_back(line);
    }
    return before;
}

}  // namespace tapwell::test
