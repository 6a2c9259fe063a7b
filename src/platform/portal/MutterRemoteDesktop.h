#pragma once

#include <memory>
#include <string>

#include "platform/portal/RemoteDesktopSession.h"
#include "platform/portal/SessionBus.h"

namespace tapwell {

// A remote-desktop session straight from mutter (org.gnome.Mutter.RemoteDesktop
// with a linked org.gnome.Mutter.ScreenCast monitor stream), as GNOME's own
// remote-desktop server makes one. Asks the user nothing: where no portal
// runs it stands in for it, and the tests use it under a headless mutter.
class MutterRemoteDesktop final : public RemoteDesktopSession {
public:
    // Whether mutter offers its remote-desktop API on the bus at `address`
    // (empty: the session's).
    static bool Offered(const std::string& address = "");
    // Makes and starts the session, streaming the primary monitor with the
    // cursor as metadata; nothing, and a sentence in `problem`, when mutter
    // refused any step of it. The stream is read through PipeWire's socket
    // `pipeWireSocket` (empty: the user's own).
    static std::unique_ptr<MutterRemoteDesktop> Start(const std::string& address, std::string& problem,
                                                      const std::string& pipeWireSocket = "");
    ~MutterRemoteDesktop() override;
    MutterRemoteDesktop(const MutterRemoteDesktop&) = delete;
    MutterRemoteDesktop& operator=(const MutterRemoteDesktop&) = delete;

    StreamPlace Stream() const override { return m_place; }
    bool MovePointer(double x, double y) override;
    bool PointerButton(std::int32_t button, bool pressed) override;
    bool Keysym(std::uint32_t keysym, bool pressed) override;
    bool WakeDevices() override;
    bool RoundTrip() override;
    std::optional<CursorSource> Cursor() override;
    std::string Name() const override { return "mutter's remote-desktop API"; }

private:
    explicit MutterRemoteDesktop(SessionBus bus) : m_bus(std::move(bus)) {}
    bool Begin(std::string& problem);
    bool Notify(const std::string& method, const std::function<bool(sd_bus_message*)>& append);

    SessionBus m_bus;
    std::string m_session;     // the remote-desktop session's object path
    std::string m_stream;      // the monitor stream's
    std::uint32_t m_node = 0;  // its PipeWire node
    std::string m_pipeWireSocket;
    StreamPlace m_place;
    bool m_started = false;
};

}  // namespace tapwell
