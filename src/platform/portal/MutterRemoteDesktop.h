#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/portal/RemoteDesktopSession.h"
#include "platform/portal/SessionBus.h"

namespace tapwell {

// A remote-desktop session straight from mutter (org.gnome.Mutter.RemoteDesktop
// with a linked org.gnome.Mutter.ScreenCast stream of each monitor that
// org.gnome.Mutter.DisplayConfig lists), as GNOME's own
// remote-desktop server makes one. Asks the user nothing: where no portal
// runs it stands in for it, and the tests use it under a headless mutter.
class MutterRemoteDesktop final : public RemoteDesktopSession {
public:
    // Whether mutter offers its remote-desktop API on the bus at `address`
    // (empty: the session's).
    static bool Offered(const std::string& address = "");
    // Makes and starts the session, streaming every monitor with the cursor
    // as metadata; nothing, and a sentence in `problem`, when mutter
    // refused any step of it. The stream is read through PipeWire's socket
    // `pipeWireSocket` (empty: the user's own).
    static std::unique_ptr<MutterRemoteDesktop> Start(const std::string& address, std::string& problem,
                                                      const std::string& pipeWireSocket = "");
    ~MutterRemoteDesktop() override;
    MutterRemoteDesktop(const MutterRemoteDesktop&) = delete;
    MutterRemoteDesktop& operator=(const MutterRemoteDesktop&) = delete;

    std::vector<StreamPlace> Streams() const override;
    bool MovePointer(std::size_t stream, double x, double y) override;
    bool PointerButton(std::int32_t button, bool pressed) override;
    bool Keysym(std::uint32_t keysym, bool pressed) override;
    bool WakeDevices() override;
    bool RoundTrip() override;
    std::optional<CursorSource> Cursor(std::size_t stream) override;
    std::string MonitorsLimit() const override { return ""; }
    std::string Name() const override { return "mutter's remote-desktop API"; }

private:
    explicit MutterRemoteDesktop(SessionBus bus) : m_bus(std::move(bus)) {}
    bool Begin(std::string& problem);
    // The connectors of the monitors in use ("Meta-0", "HDMI-1"); none when
    // mutter does not say.
    std::vector<std::string> MonitorConnectors();
    bool Notify(const std::string& method, const std::function<bool(sd_bus_message*)>& append);

    SessionBus m_bus;
    std::string m_session;  // the remote-desktop session's object path
    // A monitor's stream: its object path, its PipeWire node, its place.
    struct Recorded {
        std::string path;
        std::uint32_t node = 0;
        bool streaming = false;
        StreamPlace place;
    };
    std::vector<Recorded> m_streams;
    std::string m_pipeWireSocket;
    bool m_started = false;
};

}  // namespace tapwell
