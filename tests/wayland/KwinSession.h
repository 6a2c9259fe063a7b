#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "SwaySession.h"
#include "helpers/TempFolder.h"

namespace tapwell::test {

// A headless KWin (its virtual backend, one 1280 x 720 output) with a
// session bus and a runtime folder of its own, stopped when the object goes.
// KWin offers its fake input only to programs named by an installed desktop
// entry: the session installs one for each of `fakeInputPrograms` (full
// paths, Exec= of its entry) in its own XDG_DATA_HOME and has KService's
// cache built before KWin starts. KWin runs from a copy in the session's
// folder: the installed binary carries a file capability that a sandbox may
// refuse to run, and KWin wants its own file name.
class KwinSession {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // A window rule: windows whose app id is `appId` are put at (x, y), and
    // kept above the others.
    struct Placement {
        std::string appId;
        int x = 0;
        int y = 0;
    };

    // The programs named get KWin's fake input and its screenshots
    // (org.kde.KWin.ScreenShot2), as an installed Tapwell does.
    // `layout`: the keyboard layout KWin starts with (xkb's name, "de");
    // empty: KWin's default (us). `placements`: KWin's window rules.
    explicit KwinSession(const std::vector<std::filesystem::path>& fakeInputPrograms, const std::string& layout = "",
                         const std::vector<Placement>& placements = {});
    bool Ready() const { return !m_display.empty(); }
    // What went wrong when it is not ready.
    const std::string& Problem() const { return m_problem; }
    // The socket's full path, for WAYLAND_DISPLAY.
    const std::string& Display() const { return m_display; }
    // The session bus, where KWin's shortcut service runs.
    const std::string& BusAddress() const { return m_busAddress; }
    // What a client of this compositor needs in its environment ("NAME=value").
    std::vector<std::string> ClientEnvironment() const;
    // The variables a client must not take from the test's own environment.
    static std::vector<std::string> DroppedVariables();
    // The logging target, full screen (its places are the screen's), with
    // `options` besides (--motion).
    std::unique_ptr<WaylandTarget> FullScreenTarget(const std::vector<std::string>& options = {}) const;

private:
    // The session's XDG folders, HOME and bus, for KWin and its helpers.
    std::vector<std::string> SessionEnvironment() const;

    TempFolder m_folder;
    std::unique_ptr<ChildProcess> m_bus;
    std::string m_busAddress;
    std::unique_ptr<ChildProcess> m_kwin;
    std::string m_display;
    std::string m_problem;
};

}  // namespace tapwell::test
