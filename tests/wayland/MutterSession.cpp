/*
 * Brings up a private desktop session one process after another, in the order of their dependence:
 * the bus daemon, PipeWire, WirePlumber and then mutter. The constructor does all of it and stops
 * at the first failure, leaving m_problem set and m_ready false. Every child goes through Start,
 * which builds its environment from m_runtime and m_busAddress, so both must be set before the
 * first call.
 */
#include "MutterSession.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/portal/MutterRemoteDesktop.h"

namespace tapwell::test {

namespace {

// Limit for the whole start, not for each step. The message for mutter's failure repeats the
// figure as text, so change both together.
constexpr auto kStartLimit = std::chrono::seconds(20);

// A session bus as dbus-daemon's own session configuration, without the
// service folders (nothing is started on demand) and listening in our folder.
std::string BusConfiguration(const std::string& socket, bool services) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" +
           socket +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n" +
           std::string(services ? "  <standard_session_servicedirs/>\n" : "") +
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

}  // namespace

MutterSession::MutterSession(bool portal, int monitors) {
    const std::filesystem::path runtime = m_folder / "run";
    std::filesystem::create_directory(runtime);
    // The XDG base directory rules demand a runtime folder that its owner alone can enter.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    m_runtime = runtime.string();
    const std::string socket = (runtime / "bus").string();
    m_folder.Write("bus.conf", BusConfiguration(socket, portal));
    m_busAddress = "unix:path=" + socket;

    // Shared by all the waits below: if the bus takes 5 s to appear, the later steps have 15 s
    // left.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    auto awaitCondition = [&](const auto& condition) {
        // The condition is tested before the clock, so one that already holds succeeds even after
        // the deadline.
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    // What the services it starts need: the portal finds its GNOME backend
    // by the desktop's name, and the backend's dialog is a Wayland window.
    std::vector<std::string> busEnvironment;
    // Services started on demand inherit the bus daemon's environment, so the Wayland socket's
    // path is given here, before mutter has created it.
    if (portal) {
        busEnvironment = {"WAYLAND_DISPLAY=" + (runtime / "wayland-0").string(), "XDG_CURRENT_DESKTOP=GNOME",
                          "GSETTINGS_BACKEND=memory"};
    }
    // Start tells only that the process was launched; the socket's appearance shows that the
    // daemon has come up. With --nofork the daemon stays the child held in m_processes.
    if (!Start({"dbus-daemon", "--nofork", "--config-file=" + (m_folder / "bus.conf").string()}, busEnvironment) ||
        !awaitCondition([&] { return std::filesystem::exists(socket); })) {
        m_problem = "dbus-daemon did not start";
        return;
    }
    if (!Start({"pipewire"}, {}) || !awaitCondition([&] { return std::filesystem::exists(runtime / "pipewire-0"); })) {
        m_problem = "pipewire did not start";
        return;
    }
    // No socket is awaited here, only the launch is checked.
    if (!Start({"wireplumber"}, {})) {
        m_problem = "wireplumber did not start";
        return;
    }
    std::vector<std::string> mutter{"mutter", "--headless", "--wayland", "--no-x11"};
    // Two monitors give the option twice, each time followed by 1280x720.
    for (int monitor = 0; monitor < monitors; ++monitor) {
        mutter.emplace_back("--virtual-monitor");
        mutter.push_back(std::to_string(kWidth) + "x" + std::to_string(kHeight));
    }
    if (!Start(mutter, {"GSETTINGS_BACKEND=memory"})) {
        m_problem = "mutter did not start";
        return;
    }
    // Ready once the Wayland socket is there and the remote-desktop API answers.
    if (!awaitCondition([&] {
            // The socket is tested first, so the bus is not asked until it exists.
            return std::filesystem::exists(runtime / "wayland-0") && MutterRemoteDesktop::Offered(m_busAddress);
        })) {
        m_problem = "mutter gave no Wayland socket and remote-desktop API within 20 s";
        return;
    }
    m_display = (runtime / "wayland-0").string();
    m_ready = true;
}

// Pops from the back because a vector promises no order for destroying its elements.
MutterSession::~MutterSession() {
    while (!m_processes.empty()) m_processes.pop_back();
}

bool MutterSession::Start(const std::vector<std::string>& args, const std::vector<std::string>& extra) {
    ChildOptions options;
    options.quiet = true;
    options.noInput = true;
    options.dropVariablePrefixes = DroppedVariables();
    options.environment = {"XDG_RUNTIME_DIR=" + m_runtime, "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress,
                           "HOME=" + m_folder.Path().string(), "XDG_CONFIG_HOME=" + (m_folder / "config").string()};
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    auto process = std::make_unique<ChildProcess>(args, options);
    // A process that failed to start is dropped here and never enters m_processes.
    if (!process->Started()) return false;
    m_processes.push_back(std::move(process));
    return true;
}

std::vector<std::string> MutterSession::ClientEnvironment() const {
    return {"WAYLAND_DISPLAY=" + m_display, "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress, "XDG_RUNTIME_DIR=" + m_runtime,
            "QT_QPA_PLATFORM=wayland"};
}

std::vector<std::string> MutterSession::DroppedVariables() {
    // The closing "=" makes each prefix match one whole name. "DISPLAY=" does not cover
    // "WAYLAND_DISPLAY=", which therefore has its own entry.
    return {"WAYLAND_DISPLAY=",          "DISPLAY=",         "TAPWELL_BACKEND=", "QT_QPA_PLATFORM=",
            "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=", "SWAYSOCK="};
}

}  // namespace tapwell::test
