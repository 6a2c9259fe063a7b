/*
 * Starts a private headless sway for a test and runs a logging Wayland window on it. The
 * SwaySession constructor writes the configuration, launches sway and polls its runtime folder
 * until both the Wayland and the IPC sockets are there; the other session methods talk to sway
 * through short swaymsg runs on that IPC socket. WaylandTarget takes the session's environment,
 * starts the target program and learns what reached the window by reading its log file.
 * Constructors report failure through Ready(), so check the session's before building a target on
 * it.
 */
#include "SwaySession.h"

#include "helpers/TargetWindow.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/wayland/WlrootsInputOps.h"

namespace tapwell::test {

namespace {

constexpr uid_t kUnprivileged = 65534;

}  // namespace

SwaySession::SwaySession(const std::string& extraConfig, int outputs) {
    const std::filesystem::path runtime = m_folder / "run";
    std::filesystem::create_directory(runtime);
    const bool root = geteuid() == 0;
    // Returning early here leaves m_display empty, which is how Ready() tells that the start
    // failed.
    if (root && chown(runtime.c_str(), kUnprivileged, kUnprivileged) != 0) return;
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // Only the first output is placed here; a test with more outputs places the others through
    // extraConfig, which comes last.
    m_folder.Write("config", "output HEADLESS-1 mode " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                 " position 0 0\n"
                                 "xwayland disable\n"
                                 "default_border none\n"
                                 "default_floating_border none\n" +
                                 extraConfig + "\n");

    std::vector<std::string> args;
    if (root) {
        // setpriv replaces itself with sway, so the child process held in m_process is sway
        // itself. It accepts --regid only together with a choice about supplementary groups, here
        // --clear-groups.
        args = {"setpriv", "--reuid=" + std::to_string(kUnprivileged), "--regid=" + std::to_string(kUnprivileged),
                "--clear-groups"};
    }
    args.insert(args.end(), {"sway", "-c", (m_folder / "config").string()});
    ChildOptions options;
    options.quiet = true;
    options.noInput = true;
    options.dropVariablePrefixes = DroppedVariables();
    // The polling below looks for both sockets in this session's folder, so sway must not inherit
    // the test's own XDG_RUNTIME_DIR.
    options.dropVariablePrefixes.push_back("XDG_RUNTIME_DIR=");
    options.environment = {"XDG_RUNTIME_DIR=" + runtime.string(),
                           "WLR_BACKENDS=headless",
                           "WLR_LIBINPUT_NO_DEVICES=1",
                           "WLR_RENDERER=pixman",
                           "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs),
                           "HOME=" + m_folder.Path().string()};
    m_process = std::make_unique<ChildProcess>(args, options);
    if (!m_process->Started()) return;

    // Ready once the socket answers with the globals the backend needs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtime, error)) {
            const std::string name = entry.path().filename().string();
            // Tested before the next line, whose rule against dots would skip the IPC socket's
            // name.
            if (name.rfind("sway-ipc.", 0) == 0) m_ipcSocket = entry.path().string();
            // Passes wayland-1 but not the lock file wayland-1.lock beside it.
            if (name.rfind("wayland-", 0) != 0 || name.find('.') != std::string::npos) continue;
            if (WlrootsInputOps::CompositorOffersIt(entry.path().c_str())) m_display = entry.path().string();
        }
        if (!m_display.empty() && !m_ipcSocket.empty()) return;
        // A display without its IPC socket is not enough. Clearing it makes the next round probe
        // again, and keeps Ready() false if the time runs out.
        m_display.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string SwaySession::Tree() const {
    ChildOptions options;
    options.captureOutput = true;
    options.quiet = true;
    options.noInput = true;
    ChildProcess swaymsg({"swaymsg", "-s", m_ipcSocket, "-r", "-t", "get_tree"}, options);
    const ChildOutcome outcome = swaymsg.RunToEnd(std::chrono::seconds(5));
    return outcome.status == 0 ? outcome.output : std::string();
}

bool SwaySession::HasWindowOf(pid_t pid) const {
    // The closing comma makes the number match whole: 412 is not found in "pid": 4120. An empty
    // tree gives false.
    return Tree().find("\"pid\": " + std::to_string(pid) + ",") != std::string::npos;
}

bool SwaySession::Command(const std::string& command) const {
    ChildOptions options;
    options.captureOutput = true;
    options.quiet = true;
    options.noInput = true;
    ChildProcess swaymsg({"swaymsg", "-s", m_ipcSocket, command}, options);
    return swaymsg.RunToEnd(std::chrono::seconds(5)).status == 0;
}

std::vector<std::string> SwaySession::ClientEnvironment() const {
    // With an absolute path in WAYLAND_DISPLAY, clients do not need XDG_RUNTIME_DIR to find the
    // socket.
    return {"WAYLAND_DISPLAY=" + m_display, "SWAYSOCK=" + m_ipcSocket, "QT_QPA_PLATFORM=wayland"};
}

WaylandTarget::WaylandTarget(const SwaySession& session, const std::vector<std::string>& options)
    : WaylandTarget(session.ClientEnvironment(), SwaySession::DroppedVariables(), options) {}

WaylandTarget::WaylandTarget(const std::vector<std::string>& environment, const std::vector<std::string>& dropped,
                             const std::vector<std::string>& options) {
    std::vector<std::string> args{TAPWELL_WAYLAND_TARGET};
    args.insert(args.end(), options.begin(), options.end());
    // The log's path goes last, after the caller's options.
    args.push_back((m_folder / "events.log").string());
    ChildOptions childOptions;
    childOptions.captureOutput = true;
    childOptions.quiet = true;
    childOptions.dropVariablePrefixes = dropped;
    childOptions.environment = environment;
    childOptions.environment.push_back("QT_WAYLAND_DISABLE_WINDOWDECORATION=1");
    m_process = std::make_unique<ChildProcess>(args, childOptions);
    std::string line;
    // Blocks until the target prints its first line; any other text, or none within 15 seconds,
    // leaves it not ready.
    m_ready = m_process->ReadLine(line, std::chrono::seconds(15)) && line == "ready";
}

std::vector<std::string> WaylandTarget::Lines() const { return LogLines(m_folder / "events.log"); }

std::vector<std::string> WaylandTarget::WaitForLines(std::size_t count,
                                                     const std::function<bool(const std::string&)>& keep,
                                                     std::chrono::milliseconds timeout) const {
    return WaitForLogLines(m_folder / "events.log", count, keep, timeout);
}

// Reads the log at least once, even with a zero timeout. On a timeout it returns the last place
// seen, so the caller must still compare it with the expected one.
ScreenPoint WaylandTarget::WaitForLastMotion(ScreenPoint expected, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    ScreenPoint seen{-1, -1};
    for (;;) {
        const std::vector<std::string> lines = Lines();
        // Searched from the end, so the first match is the newest motion.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            int x = 0, y = 0;
            if (std::sscanf(it->c_str(), "Motion x=%d y=%d", &x, &y) == 2) {
                seen = {x, y};
                break;
            }
        }
        if (seen == expected || std::chrono::steady_clock::now() >= deadline) return seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Matches presses and releases alike, so one click counts as two lines.
bool IsButtonLine(const std::string& line) { return line.rfind("Button", 0) == 0; }

// Matches presses only, so a typed key counts as one line.
bool IsKeyLine(const std::string& line) { return line.rfind("KeyPress ", 0) == 0; }

bool IsFocusLine(const std::string& line) { return line == "FocusIn" || line == "FocusOut"; }

}  // namespace tapwell::test
