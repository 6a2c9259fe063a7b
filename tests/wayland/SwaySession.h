#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "engine/InputOps.h"
#include "helpers/TempFolder.h"

namespace tapwell::test {

// A headless sway (wlroots' headless backend, the pixman renderer, one
// 1280 x 720 output at 0, 0) in a runtime folder of its own, stopped when
// the object goes. sway refuses to run as root: a root test runs it as the
// unprivileged user 65534, whose runtime folder (mode 0700) it owns. The
// clients (the test itself, the target, tapwell) stay the test's user and
// reach the socket by its full path in WAYLAND_DISPLAY, which root may open
// in any folder; a test run by an unprivileged user runs sway as that user.
class SwaySession {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // `extraConfig`: more lines of sway's configuration (window rules, the
    // places of outputs past the first); `outputs`: how many headless outputs.
    explicit SwaySession(const std::string& extraConfig = "", int outputs = 1);
    bool Ready() const { return !m_display.empty(); }
    // The socket's full path, for WAYLAND_DISPLAY.
    const std::string& Display() const { return m_display; }
    // Sway's IPC socket, for SWAYSOCK.
    const std::string& IpcSocket() const { return m_ipcSocket; }
    // Whether a window of the process `pid` is in sway's tree (asked with swaymsg).
    bool HasWindowOf(pid_t pid) const;
    // Sway's tree of outputs, workspaces and windows as swaymsg prints it (JSON); "" when it cannot be had.
    std::string Tree() const;
    // Runs a sway command (criteria and all) with swaymsg; false when it failed.
    bool Command(const std::string& command) const;
    // What a client of this compositor needs in its environment ("NAME=value").
    std::vector<std::string> ClientEnvironment() const;
    // The variables a client must not take from the test's own environment.
    static std::vector<std::string> DroppedVariables() {
        return {"WAYLAND_DISPLAY=", "DISPLAY=", "TAPWELL_BACKEND=", "QT_QPA_PLATFORM="};
    }

private:
    TempFolder m_folder;
    std::unique_ptr<ChildProcess> m_process;
    std::string m_display;
    std::string m_ipcSocket;
};

// The native Wayland target (tapwell_wayland_target) on a SwaySession (or
// another compositor): a window that logs each button and key event it
// receives, placed by the session's window rules for its app id, or full
// screen with --fullscreen.
class WaylandTarget {
public:
    WaylandTarget(const SwaySession& session, const std::vector<std::string>& options);
    // On any compositor: `environment` is what its clients need, `dropped` what they must not inherit.
    WaylandTarget(const std::vector<std::string>& environment, const std::vector<std::string>& dropped,
                  const std::vector<std::string>& options);
    bool Ready() const { return m_ready; }
    std::vector<std::string> Lines() const;
    // Waits until the log has at least `count` lines that pass `keep`; the lines that pass.
    std::vector<std::string> WaitForLines(std::size_t count, const std::function<bool(const std::string&)>& keep,
                                          std::chrono::milliseconds timeout) const;
    // Where the pointer's last move took it over the window, once that is
    // `expected` or `timeout` has passed (the move may still be on its way);
    // {-1, -1} before any move.
    ScreenPoint WaitForLastMotion(ScreenPoint expected, std::chrono::milliseconds timeout) const;

private:
    TempFolder m_folder;
    std::unique_ptr<ChildProcess> m_process;
    bool m_ready = false;
};

bool IsButtonLine(const std::string& line);
bool IsKeyLine(const std::string& line);
// "FocusIn" and "FocusOut", which the target logs with --focus.
bool IsFocusLine(const std::string& line);

}  // namespace tapwell::test
