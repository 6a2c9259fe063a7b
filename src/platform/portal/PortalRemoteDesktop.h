#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/portal/RemoteDesktopSession.h"
#include "platform/portal/SessionBus.h"

namespace tapwell {

// A remote-desktop session through the desktop's portal
// (org.freedesktop.portal.RemoteDesktop, with a ScreenCast stream of each
// monitor the user shares, for absolute positions; their frames carry the
// cursor's place as metadata where the portal offers that). The desktop
// asks the user to allow it when it starts. Where the portal's interface offers it (version 2), the
// permission is kept: the token the portal hands back is stored in
// `tokenFile` and given at the next start, so the question comes once.
class PortalRemoteDesktop final : public RemoteDesktopSession {
public:
    // Whether the portal runs on the session bus (or can be started by it).
    static bool Offered();
    // Asks for the session and waits for the user's answer; nothing, and a
    // sentence in `problem`, when the portal or the user refused.
    static std::unique_ptr<PortalRemoteDesktop> Start(const std::filesystem::path& tokenFile, std::string& problem);
    ~PortalRemoteDesktop() override;
    PortalRemoteDesktop(const PortalRemoteDesktop&) = delete;
    PortalRemoteDesktop& operator=(const PortalRemoteDesktop&) = delete;

    std::vector<StreamPlace> Streams() const override;
    bool MovePointer(std::size_t stream, double x, double y) override;
    bool PointerButton(std::int32_t button, bool pressed) override;
    bool Keysym(std::uint32_t keysym, bool pressed) override;
    bool WakeDevices() override;
    bool RoundTrip() override;
    std::optional<CursorSource> Cursor(std::size_t stream) override;
    std::string MonitorsLimit() const override {
        return "only the monitors shared in the desktop's dialog are reached";
    }
    std::string Name() const override { return "the RemoteDesktop portal"; }
    // Whether the permission is kept for the next start.
    bool Persistent() const { return m_persistent; }

private:
    explicit PortalRemoteDesktop(SessionBus bus) : m_bus(std::move(bus)) {}
    bool Begin(const std::filesystem::path& tokenFile, std::string& problem);
    // A portal request: the call, then its Response signal's results.
    bool Request(const std::string& interface, const std::string& method, const std::string& extraSignature,
                 const std::function<bool(sd_bus_message*)>& appendLeading, BusDictionary options,
                 std::chrono::milliseconds timeout, BusDictionary& results, std::string& error);
    bool Notify(const std::string& method, const char* signature, const std::function<bool(sd_bus_message*)>& append);

    SessionBus m_bus;
    std::string m_session;  // the session handle
    // A shared monitor's stream: its PipeWire node and its place.
    struct Shared {
        std::uint32_t node = 0;
        StreamPlace place;
    };
    std::vector<Shared> m_streams;
    bool m_persistent = false;
    bool m_cursorAsMetadata = false;
    int m_requests = 0;
};

}  // namespace tapwell
