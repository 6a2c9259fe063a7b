#pragma once

#include <memory>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/TempFolder.h"

namespace tapwell::test {

// A headless mutter (GNOME's compositor, 1280 x 720 virtual monitors, one
// unless asked for more, side by side from the left) with
// PipeWire and WirePlumber, on a private session bus and in a runtime folder
// of its own, stopped when the object goes. Without `portal` the bus offers
// no activatable services: no portal starts on it, so Tapwell's portal
// backend takes mutter's own remote-desktop API, which asks no one. With
// it, the system's services start on demand as in a GNOME session
// (xdg-desktop-portal with its GNOME backend, whose dialog asks the user).
class MutterSession {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    explicit MutterSession(bool portal = false, int monitors = 1);
    ~MutterSession();
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    bool Ready() const { return m_ready; }
    // Why it is not ready.
    const std::string& Problem() const { return m_problem; }
    const std::string& BusAddress() const { return m_busAddress; }
    // The Wayland socket's full path, for WAYLAND_DISPLAY.
    const std::string& Display() const { return m_display; }
    // The session's XDG_RUNTIME_DIR.
    const std::string& Runtime() const { return m_runtime; }
    // PipeWire's socket, where the screen casts' streams are read.
    std::string PipeWireSocket() const { return m_runtime + "/pipewire-0"; }
    // What a client of this session needs in its environment ("NAME=value").
    std::vector<std::string> ClientEnvironment() const;
    // The variables a client must not take from the test's own environment.
    static std::vector<std::string> DroppedVariables();

private:
    // Starts a program of the session; false when it could not be started.
    bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extra);

    TempFolder m_folder;
    std::string m_runtime;
    std::string m_busAddress;
    std::string m_display;
    std::vector<std::unique_ptr<ChildProcess>> m_processes;  // stopped last to first
    bool m_ready = false;
    std::string m_problem;
};

}  // namespace tapwell::test
