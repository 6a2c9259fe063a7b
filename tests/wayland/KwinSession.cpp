/*
 * Brings up a private D-Bus session bus and a virtual KWin inside a temporary folder, and hands
 * out what clients need to join them. The constructor does all the work in a fixed order: folders,
 * bus, settings and desktop entries, service cache, then KWin, since each step reads what earlier
 * ones left. The bus address and the folder feed the environment shared by the cache builder, KWin
 * and the clients. The display path is filled in last, once KWin has answered, and readiness is
 * judged by it alone.
 */
#include "KwinSession.h"

#include <wayland-client.h>

#include <fstream>
#include <thread>

namespace tapwell::test {

namespace {

constexpr const char* kInstalledKwin = "/usr/bin/kwin_wayland";
// A fixed name cannot clash between sessions, because the socket lies in each session's own
// runtime folder.
constexpr const char* kSocketName = "wayland-kwin";

// Whether a Wayland compositor answers at `path`.
bool Answers(const std::string& path) {
    // An absolute path is taken as the socket itself, without looking in XDG_RUNTIME_DIR. The
    // round trip matters: a listening socket accepts a connection before the compositor handles
    // requests, so connecting alone proves too little.
    wl_display* display = wl_display_connect(path.c_str());
    if (!display) return false;
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}

}  // namespace

// The entries are used as prefixes, and the closing "=" limits each to one whole name. "DISPLAY="
// does not match "WAYLAND_DISPLAY=...", which is why both are listed.
std::vector<std::string> KwinSession::DroppedVariables() {
    return {"WAYLAND_DISPLAY=",
            "DISPLAY=",
            "TAPWELL_BACKEND=",
            "QT_QPA_PLATFORM=",
            "SWAYSOCK=",
            "DBUS_SESSION_BUS_ADDRESS=",
            "XDG_RUNTIME_DIR=",
            "XDG_DATA_HOME=",
            "XDG_CONFIG_HOME=",
            "XDG_CACHE_HOME=",
            "XDG_DATA_DIRS=",
            "XDG_CONFIG_DIRS=",
            "HOME="};
}

// Needs the bus address, so the constructor calls it only after the daemon has printed one. The
// folders under m_folder are those the constructor creates first.
std::vector<std::string> KwinSession::SessionEnvironment() const {
    return {"HOME=" + m_folder.Path().string(),
            "XDG_RUNTIME_DIR=" + (m_folder / "run").string(),
            "XDG_DATA_HOME=" + (m_folder / "data").string(),
            "XDG_CONFIG_HOME=" + (m_folder / "config").string(),
            "XDG_CACHE_HOME=" + (m_folder / "cache").string(),
            "DBUS_SESSION_BUS_ADDRESS=" + m_busAddress};
}

// Each failure leaves through an early return or the final timeout with m_problem set and
// m_display still empty, so Ready() stays false.
KwinSession::KwinSession(const std::vector<std::filesystem::path>& fakeInputPrograms, const std::string& layout,
                         const std::vector<Placement>& placements) {
    std::error_code error;
    for (const char* name : {"run", "data/applications", "config", "cache"}) {
        std::filesystem::create_directories(m_folder / name, error);
    }
    // The XDG rules want a runtime folder that its owner alone can enter.
    std::filesystem::permissions(m_folder / "run", std::filesystem::perms::owner_all, error);
    const std::filesystem::path kwin = m_folder / "kwin_wayland";
    if (!std::filesystem::copy_file(kInstalledKwin, kwin, error)) {
        m_problem = std::string("cannot copy ") + kInstalledKwin + ": " + error.message();
        return;
    }

    ChildOptions busOptions;
    // The address comes on the daemon's standard output, so that has to be captured. With --nofork
    // the daemon stays the process m_bus holds, rather than a detached child of it.
    busOptions.captureOutput = true;
    busOptions.quiet = true;
    busOptions.noInput = true;
    m_bus = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address"}, busOptions);
    if (!m_bus->ReadLine(m_busAddress, std::chrono::seconds(10)) || m_busAddress.empty()) {
        m_problem = "dbus-daemon gave no address";
        return;
    }

    // KWin reads the layouts from the keyboard module's settings.
    if (!layout.empty()) m_folder.Write("config/kxkbrc", "[Layout]\nLayoutList=" + layout + "\nUse=true\n");
    // KWin's window rules, each a group named in [General]; the app id is
    // the window's class on Wayland. Rule 2 is "force".
    if (!placements.empty()) {
        // Groups are numbered from 1. Two placements give "count=2", "rules=1,2" and the groups
        // [1] and [2]; the count, the list and the groups must agree.
        std::string rules, names;
        for (std::size_t i = 0; i < placements.size(); ++i) {
            const Placement& place = placements[i];
            const std::string name = std::to_string(i + 1);
            names += (i == 0 ? "" : ",") + name;
            rules += "\n[" + name + "]\nDescription=" + place.appId + "\nwmclass=" + place.appId +
                     "\nwmclassmatch=1\nposition=" + std::to_string(place.x) + "," + std::to_string(place.y) +
                     "\npositionrule=2\nabove=true\naboverule=2\n";
        }
        m_folder.Write("config/kwinrulesrc",
                       "[General]\ncount=" + std::to_string(placements.size()) + "\nrules=" + names + "\n" + rules);
    }
    // The number keeps entries apart when two programs in different folders have the same file
    // name.
    int index = 0;
    for (const std::filesystem::path& program : fakeInputPrograms) {
        m_folder.Write("data/applications/tapwell-test-" + std::to_string(index++) + ".desktop",
                       "[Desktop Entry]\nType=Application\nName=" + program.filename().string() +
                           "\nExec=" + program.string() +
                           "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
                           "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
    }
    ChildOptions helperOptions;
    helperOptions.quiet = true;
    helperOptions.noInput = true;
    helperOptions.captureOutput = true;
    helperOptions.dropVariablePrefixes = DroppedVariables();
    helperOptions.environment = SessionEnvironment();
    // Runs to its end before KWin starts, with the same XDG folders KWin will get, so the cache
    // covers the entries just written.
    const ChildOutcome sycoca =
        ChildProcess({"kbuildsycoca5", "--noincremental"}, helperOptions).RunToEnd(std::chrono::seconds(30));
    if (sycoca.status != 0) {
        m_problem = "kbuildsycoca5 failed";
        return;
    }

    // KWin shares the helper's environment, but nothing here reads its output, so it is not
    // captured.
    ChildOptions kwinOptions = helperOptions;
    kwinOptions.captureOutput = false;
    kwinOptions.folder = m_folder.Path();
    m_kwin = std::make_unique<ChildProcess>(
        std::vector<std::string>{kwin.string(), "--virtual", "--width", std::to_string(kWidth), "--height",
                                 std::to_string(kHeight), "--no-lockscreen", "--socket", kSocketName},
        kwinOptions);
    if (!m_kwin->Started()) {
        m_problem = "kwin_wayland did not start";
        return;
    }
    // KWin puts its socket in XDG_RUNTIME_DIR, here "run", under the name given with --socket. The
    // file can appear before KWin serves it, so both are checked every 20 ms, for up to 20
    // seconds.
    const std::string socket = (m_folder / "run" / kSocketName).string();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(socket, error) && Answers(socket)) {
            m_display = socket;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_problem = "kwin_wayland did not answer on " + socket;
}

// Useful only once Ready() is true: before that WAYLAND_DISPLAY would be empty.
std::vector<std::string> KwinSession::ClientEnvironment() const {
    std::vector<std::string> environment = SessionEnvironment();
    environment.insert(environment.end(), {"WAYLAND_DISPLAY=" + m_display, "QT_QPA_PLATFORM=wayland"});
    return environment;
}

// The target is a client of this KWin, so it should be destroyed before the session.
std::unique_ptr<WaylandTarget> KwinSession::FullScreenTarget(const std::vector<std::string>& options) const {
    std::vector<std::string> all{"--app-id", "tapwell_full", "--fullscreen"};
    all.insert(all.end(), options.begin(), options.end());
    return std::make_unique<WaylandTarget>(ClientEnvironment(), DroppedVariables(), all);
}

}  // namespace tapwell::test
