/*
 * Drives a compositor's remote-desktop session over D-Bus, with a screen-cast stream for each
 * monitor it records. Start opens the bus and runs Begin, which makes both sessions, records the
 * monitors, starts the stream and fills m_streams with each one's path, node and place. The input
 * methods then send their events through Notify to the session path that Begin stored. An index
 * into m_streams names the same monitor in Streams, MovePointer and Cursor. Destruction stops a
 * session that got as far as starting.
 */
#include "platform/portal/MutterRemoteDesktop.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>

namespace tapwell {

namespace {

// Serves both as the service's bus name and as the interface of its top object, as
// kMutterScreenCast does; the screen cast's session and stream interfaces are built by appending
// ".Session" and ".Stream".
const std::string kMutterRemoteDesktop = "org.gnome.Mutter.RemoteDesktop";
const std::string kMutterScreenCast = "org.gnome.Mutter.ScreenCast";
const std::string kRemoteDesktopPath = "/org/gnome/Mutter/RemoteDesktop";
const std::string kScreenCastPath = "/org/gnome/Mutter/ScreenCast";
const std::string kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
const std::string kDisplayConfig = "org.gnome.Mutter.DisplayConfig";
const std::string kDisplayConfigPath = "/org/gnome/Mutter/DisplayConfig";
constexpr std::chrono::seconds kStreamWait{10};

// Copies the path out, because the string sd-bus hands back lives in the message and goes with it.
// False when the next value is not an object path; `path` is then left as it was.
bool ReadPath(sd_bus_message* message, std::string& path) {
    const char* value = nullptr;
    if (sd_bus_message_read(message, "o", &value) < 0 || !value) return false;
    path = value;
    return true;
}

constexpr std::uint32_t kCursorAsMetadata = 2;  // RecordMonitor's "cursor-mode"

}  // namespace

// Looks only at who owns the two names and makes no session. Both are needed, since Begin calls
// both services; a bus that cannot be opened counts as not offered.
bool MutterRemoteDesktop::Offered(const std::string& address) {
    std::string problem;
    std::optional<SessionBus> bus = SessionBus::Open(address, problem);
    return bus && bus->HasOwner(kMutterRemoteDesktop) && bus->HasOwner(kMutterScreenCast);
}

std::unique_ptr<MutterRemoteDesktop> MutterRemoteDesktop::Start(const std::string& address, std::string& problem,
                                                                const std::string& pipeWireSocket) {
    std::optional<SessionBus> bus = SessionBus::Open(address, problem);
    if (!bus) return nullptr;
    // The session goes into its owner before Begin runs, so a step that fails after mutter's Start
    // still reaches the destructor and its Stop.
    std::unique_ptr<MutterRemoteDesktop> session(new MutterRemoteDesktop(std::move(*bus)));
    session->m_pipeWireSocket = pipeWireSocket;
    if (!session->Begin(problem)) return nullptr;
    return session;
}

// The order matters: the session's id links the screen cast to it, the monitors are recorded
// before Start, and the places are read once the streams run. The first step refused ends it, with
// its name and `error` in `problem`.
bool MutterRemoteDesktop::Begin(std::string& problem) {
    std::string error;
    auto refused = [&](const std::string& what) {
        problem = "mutter refused Tapwell's remote-desktop session (" + what + ": " + error + ").";
        return false;
    };
    if (!m_bus.Call(
            kMutterRemoteDesktop, kRemoteDesktopPath, kMutterRemoteDesktop, "CreateSession", {},
            [&](sd_bus_message* m) { return ReadPath(m, m_session); }, error)) {
        return refused("CreateSession");
    }
    std::string sessionId;
    if (!m_bus.GetProperty(
            kMutterRemoteDesktop, m_session, kSessionInterface, "SessionId", "s",
            [&](sd_bus_message* m) {
                const char* id = nullptr;
                if (sd_bus_message_read(m, "s", &id) < 0 || !id) return false;
                sessionId = id;
                return true;
            },
            error)) {
        return refused("SessionId");
    }
    // The screen cast, linked to the session, gives the stream that absolute
    // positions are measured in.
    std::string screenCast;
    if (!m_bus.Call(
            kMutterScreenCast, kScreenCastPath, kMutterScreenCast, "CreateSession",
            [&](sd_bus_message* m) {
                return AppendDictionary(m, {{"remote-desktop-session-id", sessionId}});
            },
            [&](sd_bus_message* m) { return ReadPath(m, screenCast); }, error)) {
        return refused("ScreenCast.CreateSession");
    }
    // Every monitor, each in a stream of its own; where the monitors cannot
    // be listed, the primary one (""). The cursor comes as metadata with the
    // frames: where it is, without its image drawn into them.
    std::vector<std::string> connectors = MonitorConnectors();
    if (connectors.empty()) connectors.emplace_back();
    // Sized once, before the loop takes references into it and the listeners are set; i stays the
    // monitor's index from here on.
    m_streams.resize(connectors.size());
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        Recorded& stream = m_streams[i];
        if (!m_bus.Call(
                kMutterScreenCast, screenCast, kMutterScreenCast + ".Session", "RecordMonitor",
                [&](sd_bus_message* m) {
                    return sd_bus_message_append(m, "s", connectors[i].c_str()) >= 0 &&
                           AppendDictionary(m, {{"cursor-mode", kCursorAsMetadata}});
                },
                [&](sd_bus_message* m) { return ReadPath(m, stream.path); }, error)) {
            return refused("RecordMonitor " + connectors[i]);
        }
        // Listening begins before Start is called, so a node announced while Start is being
        // answered is not missed. The handler finds its entry by index and marks it as streaming
        // only when the node id could be read.
        m_bus.Listen(stream.path, kMutterScreenCast + ".Stream", "PipeWireStreamAdded",
                     [this, i](sd_bus_message* message) {
                         Recorded& added = m_streams[i];
                         added.streaming = sd_bus_message_read(message, "u", &added.node) >= 0;
                     });
    }
    if (!m_bus.Call(kMutterRemoteDesktop, m_session, kSessionInterface, "Start", {}, {}, error))
        return refused("Start");
    // Set as soon as Start succeeds and not at the end of Begin, so that a later failure, such as
    // no stream in time, still has the session stopped.
    m_started = true;
    // Positions on a stream are taken once PipeWire has it.
    const bool allStreaming = m_bus.WaitUntil(
        [&] {
            for (const Recorded& stream : m_streams) {
                if (!stream.streaming) return false;
            }
            return true;
        },
        kStreamWait);
    // The wait covers all monitors together: one silent stream among several refuses the whole
    // session.
    if (!allStreaming) {
        error = "no PipeWire stream within " + std::to_string(kStreamWait.count()) + " s; is PipeWire running?";
        return refused("the monitor stream");
    }
    for (Recorded& stream : m_streams) {
        BusDictionary parameters;
        if (!m_bus.GetProperty(
                kMutterScreenCast, stream.path, kMutterScreenCast + ".Stream", "Parameters", "a{sv}",
                [&](sd_bus_message* m) { return ReadDictionary(m, parameters); }, error)) {
            return refused("the stream's parameters");
        }
        // get_if gives null when the value is of another type. A stream without a position is
        // placed at 0,0, but one without a positive size is refused, as positions on it could not
        // be bounded. Position (1920, 0) with size (2560, 1440) gives the place {1920, 0, 2560,
        // 1440}.
        const auto* position = std::get_if<std::pair<std::int32_t, std::int32_t>>(&parameters["position"]);
        const auto* size = std::get_if<std::pair<std::int32_t, std::int32_t>>(&parameters["size"]);
        if (!size || size->first <= 0 || size->second <= 0) {
            error = "the stream has no size";
            return refused("the stream's parameters");
        }
        stream.place = {position ? position->first : 0, position ? position->second : 0, size->first, size->second};
    }
    return true;
}

std::vector<std::string> MutterRemoteDesktop::MonitorConnectors() {
    // GetCurrentState: (serial, monitors a((ssss)a(siiddada{sv})a{sv}),
    // logical monitors, properties); a monitor's first string is its connector.
    std::vector<std::string> connectors;
    std::string error;
    // The call's result and error are dropped on purpose: an empty list is the answer for failure,
    // and Begin then records the primary monitor.
    m_bus.Call(
        kDisplayConfig, kDisplayConfigPath, kDisplayConfig, "GetCurrentState", {},
        [&](sd_bus_message* m) {
            if (sd_bus_message_skip(m, "u") < 0 ||
                sd_bus_message_enter_container(m, SD_BUS_TYPE_ARRAY, "((ssss)a(siiddada{sv})a{sv})") < 0) {
                return false;
            }
            while (sd_bus_message_enter_container(m, SD_BUS_TYPE_STRUCT, "(ssss)a(siiddada{sv})a{sv}") > 0) {
                const char* connector = nullptr;
                // The null pointers skip the three other strings. The rest of the monitor has to
                // be skipped as well, because sd-bus leaves a container only when it has been read
                // to its end.
                if (sd_bus_message_read(m, "(ssss)", &connector, nullptr, nullptr, nullptr) < 0 ||
                    sd_bus_message_skip(m, "a(siiddada{sv})a{sv}") < 0 || sd_bus_message_exit_container(m) < 0) {
                    // Drops the names read so far, so a reply that breaks off midway never passes
                    // for a full list.
                    connectors.clear();
                    return false;
                }
                if (connector && *connector) connectors.emplace_back(connector);
            }
            return true;
        },
        error);
    return connectors;
}

std::vector<StreamPlace> MutterRemoteDesktop::Streams() const {
    std::vector<StreamPlace> places;
    for (const Recorded& stream : m_streams) places.push_back(stream.place);
    return places;
}

MutterRemoteDesktop::~MutterRemoteDesktop() {
    std::string error;
    if (m_started) m_bus.Call(kMutterRemoteDesktop, m_session, kSessionInterface, "Stop", {}, {}, error);
}

bool MutterRemoteDesktop::Notify(const std::string& method, const std::function<bool(sd_bus_message*)>& append) {
    std::string error;
    return m_bus.Call(kMutterRemoteDesktop, m_session, kSessionInterface, method, append, {}, error);
}

// x and y count from the stream's own top left corner, not the layout's: layout point (2000, 100)
// on a monitor at (1920, 0) is sent as (80, 100).
bool MutterRemoteDesktop::MovePointer(std::size_t stream, double x, double y) {
    if (stream >= m_streams.size()) return false;
    return Notify("NotifyPointerMotionAbsolute", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "sdd", m_streams[stream].path.c_str(), x, y) >= 0;
    });
}

bool MutterRemoteDesktop::PointerButton(std::int32_t button, bool pressed) {
    return Notify("NotifyPointerButton", [&](sd_bus_message* m) {
        // sd-bus takes a "b" argument as an int, hence the cast.
        return sd_bus_message_append(m, "ib", button, static_cast<int>(pressed)) >= 0;
    });
}

bool MutterRemoteDesktop::Keysym(std::uint32_t keysym, bool pressed) {
    return Notify("NotifyKeyboardKeysym", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "ub", keysym, static_cast<int>(pressed)) >= 0;
    });
}

// Events that change nothing: a move by 0,0 for the pointer, then Shift pressed and released for
// the keyboard. Each is sent only if the one before it succeeded.
bool MutterRemoteDesktop::WakeDevices() {
    return Notify("NotifyPointerMotionRelative",
                  [](sd_bus_message* m) { return sd_bus_message_append(m, "dd", 0.0, 0.0) >= 0; }) &&
           Keysym(kShiftLKeysym, true) && Keysym(kShiftLKeysym, false);
}

std::optional<CursorSource> MutterRemoteDesktop::Cursor(std::size_t stream) {
    if (stream >= m_streams.size()) return std::nullopt;
    // With no socket path given, fd stays -1 and only the node is told. Otherwise each call makes
    // a new connection, which belongs to the caller.
    CursorSource source{m_streams[stream].node, -1};
    if (m_pipeWireSocket.empty()) return source;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit with its closing null: where sun_path holds 108 bytes, as on Linux, 107
    // characters pass and 108 are refused.
    if (m_pipeWireSocket.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, m_pipeWireSocket.c_str(), m_pipeWireSocket.size() + 1);
    source.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (source.fd < 0) return std::nullopt;
    if (::connect(source.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) < 0) {
        ::close(source.fd);
        return std::nullopt;
    }
    return source;
}

bool MutterRemoteDesktop::RoundTrip() {
    // Every call above waited for its answer; a property read makes sure the
    // session is still there.
    std::string error;
    return m_bus.GetProperty(
        kMutterRemoteDesktop, m_session, kSessionInterface, "SessionId", "s",
        [](sd_bus_message* m) { return sd_bus_message_skip(m, "s") >= 0; }, error);
}

}  // namespace tapwell
