/*
 * Opens a remote-desktop session with the desktop portal over D-Bus and turns pointer and key
 * events into calls on it. Start puts the object over a fresh SessionBus and runs Begin, which
 * creates the session, selects devices and sources and starts it, each step through Request,
 * because the portal answers those later by signal. Begin fills m_session and m_streams, which the
 * event methods depend on: Notify sends the session handle with each event, and a stream's index
 * picks its PipeWire node. The destructor closes the session if Begin got as far as a handle.
 */
#include "platform/portal/PortalRemoteDesktop.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <fstream>

#include "common/FileIo.h"

namespace tapwell {

namespace {

const std::string kPortal = "org.freedesktop.portal.Desktop";
const std::string kPortalPath = "/org/freedesktop/portal/desktop";
const std::string kPortalRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
const std::string kPortalScreenCast = "org.freedesktop.portal.ScreenCast";
// Bits of one mask: Begin asks for 1 | 2 = 3 and checks the granted devices against the same 3.
constexpr std::uint32_t kKeyboard = 1, kPointer = 2;
constexpr std::uint32_t kMonitor = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr std::uint32_t kCursorMetadata = 4;  // a bit of AvailableCursorModes, and cursor_mode's value
// The portal answers at once, except Start, which waits for the user.
constexpr std::chrono::seconds kAnswerWait{30};
constexpr std::chrono::minutes kUserWait{5};

// The first line without its newline, which Begin adds when it stores a token. A file that is
// missing or cannot be opened gives an empty string, and Begin then sends no restore token.
std::string ReadToken(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string token;
    std::getline(in, token);
    return token;
}

}  // namespace

// No bus, no answer and a version of 0 all count as not offered; the reason is dropped, as the
// caller gets a bool.
bool PortalRemoteDesktop::Offered() {
    std::string problem;
    std::optional<SessionBus> bus = SessionBus::Open("", problem);
    if (!bus) return false;
    // The portal is started on demand: its version answers when it can run.
    std::uint32_t version = 0;
    std::string error;
    return bus->GetProperty(
               kPortal, kPortalPath, kPortalRemoteDesktop, "version", "u",
               [&](sd_bus_message* m) { return sd_bus_message_read(m, "u", &version) >= 0; }, error) &&
           version >= 1;
}

// The object exists before the session does: when Begin fails, dropping the pointer runs the
// destructor, which closes a session that was already created.
std::unique_ptr<PortalRemoteDesktop> PortalRemoteDesktop::Start(const std::filesystem::path& tokenFile,
                                                                std::string& problem) {
    std::optional<SessionBus> bus = SessionBus::Open("", problem);
    if (!bus) return nullptr;
    std::unique_ptr<PortalRemoteDesktop> session(new PortalRemoteDesktop(std::move(*bus)));
    if (!session->Begin(tokenFile, problem)) return nullptr;
    return session;
}

bool PortalRemoteDesktop::Request(const std::string& interface, const std::string& method,
                                  const std::string& extraSignature,
                                  const std::function<bool(sd_bus_message*)>& appendLeading, BusDictionary options,
                                  std::chrono::milliseconds timeout, BusDictionary& results, std::string& error) {
    // The answer comes as a signal on a path made of our name and a token of
    // ours: listen there before asking, so it cannot come first.
    const std::string token = "tapwell" + std::to_string(getpid()) + "_" + std::to_string(++m_requests);
    // The portal's request paths hold the caller's unique name without its colon and with
    // underscores for dots: ":1.42" becomes "1_42", and the first request of process 1234 is heard
    // at .../request/1_42/tapwell1234_1.
    std::string sender = m_bus.UniqueName().substr(1);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    const std::string requestPath = kPortalPath + "/request/" + sender + "/" + token;
    std::optional<std::uint32_t> response;
    m_bus.Listen(requestPath, "org.freedesktop.portal.Request", "Response", [&](sd_bus_message* m) {
        // Starts as a failure, so an answer that cannot be read ends the wait below as "could not
        // do it" and not as a timeout.
        std::uint32_t code = 2;
        if (sd_bus_message_read(m, "u", &code) >= 0 && ReadDictionary(m, results))
            response = code;
        else
            response = 2;
    });
    // The portal builds the request's path from this token, so it must be the one in requestPath.
    options["handle_token"] = token;
    (void)extraSignature;
    // The call's own reply says just that the request was taken; the outcome comes in the Response
    // signal. Leading arguments (session handle, parent window) go before the options, as the
    // portal's methods order them.
    if (!m_bus.Call(
            kPortal, kPortalPath, interface, method,
            [&](sd_bus_message* m) { return (!appendLeading || appendLeading(m)) && AppendDictionary(m, options); }, {},
            error)) {
        return false;
    }
    // The handler runs inside this wait, which dispatches the bus's messages, so response and
    // results are filled on this thread.
    if (!m_bus.WaitUntil([&] { return response.has_value(); }, timeout)) {
        error = "no answer from the portal";
        return false;
    }
    // In the Response signal 0 is success, 1 is the user's cancelling and other codes are
    // failures.
    if (*response == 1) {
        error = "the request was refused";
        return false;
    }
    if (*response != 0) {
        error = "the portal could not do it";
        return false;
    }
    return true;
}

// The steps must keep this order: the handle from CreateSession goes into each later request, and
// devices and sources have to be selected before Start shows the user the dialog. Every failure
// goes through refused, which reads error at that moment, so error must be set before it is
// called.
bool PortalRemoteDesktop::Begin(const std::filesystem::path& tokenFile, std::string& problem) {
    std::string error;
    auto refused = [&](const std::string& what) {
        problem = "The RemoteDesktop portal did not give Tapwell a session (" + what + ": " + error + ").";
        return false;
    };
    // Stays 1 when the property cannot be read, which leaves the persistence options out of the
    // request.
    std::uint32_t version = 1;
    m_bus.GetProperty(
        kPortal, kPortalPath, kPortalRemoteDesktop, "version", "u",
        [&](sd_bus_message* m) { return sd_bus_message_read(m, "u", &version) >= 0; }, error);
    BusDictionary results;
    if (!Request(kPortalRemoteDesktop, "CreateSession", "", {}, {{"session_handle_token", std::string("tapwell")}},
                 kAnswerWait, results, error)) {
        return refused("CreateSession");
    }
    // The index operator adds a missing key, so get_if has a value to look at, and it gives null
    // when that value is of another type. ReadValue turns object paths into strings too, so either
    // kind of handle is found here.
    const auto* handle = std::get_if<std::string>(&results["session_handle"]);
    if (!handle || handle->empty()) {
        error = "no session handle";
        return refused("CreateSession");
    }
    // From here on the destructor has a session to close, also when a later step fails.
    m_session = *handle;
    auto session = [this](sd_bus_message* m) { return sd_bus_message_append(m, "o", m_session.c_str()) >= 0; };
    BusDictionary devices{{"types", kKeyboard | kPointer}};
    // Version 2 keeps the user's permission until it is revoked.
    if (version >= 2) {
        devices["persist_mode"] = kPersistUntilRevoked;
        const std::string stored = ReadToken(tokenFile);
        if (!stored.empty()) devices["restore_token"] = stored;
    }
    // ReadDictionary adds to what is there, so answers of the step before would otherwise mix with
    // the new ones.
    results.clear();
    if (!Request(kPortalRemoteDesktop, "SelectDevices", "", session, devices, kAnswerWait, results, error)) {
        return refused("SelectDevices");
    }
    // The cursor's place comes with the frames where the portal offers it.
    std::uint32_t cursorModes = 0;
    std::string ignored;
    m_bus.GetProperty(
        kPortal, kPortalPath, kPortalScreenCast, "AvailableCursorModes", "u",
        [&](sd_bus_message* m) { return sd_bus_message_read(m, "u", &cursorModes) >= 0; }, ignored);
    // The user may share several monitors; each comes as a stream.
    BusDictionary sources{{"types", kMonitor}, {"multiple", true}};
    // The mode is asked for just where its bit is offered: 7 & 4 = 4 sends it, 3 & 4 = 0 leaves
    // the portal's default.
    if ((cursorModes & kCursorMetadata) != 0) sources["cursor_mode"] = kCursorMetadata;
    results.clear();
    if (!Request(kPortalScreenCast, "SelectSources", "", session, sources, kAnswerWait, results, error)) {
        return refused("SelectSources");
    }
    results.clear();
    // This request waits for a person, hence the five minutes where the others get thirty seconds.
    if (!Request(
            kPortalRemoteDesktop, "Start", "",
            [&](sd_bus_message* m) { return session(m) && sd_bus_message_append(m, "s", "") >= 0; }, {}, kUserWait,
            results, error)) {
        return refused("Start");
    }
    const auto* granted = std::get_if<std::uint32_t>(&results["devices"]);
    // Both bits are needed: a grant of 1 gives 1 & 3 = 1 and is refused, while 7 gives 7 & 3 = 3
    // and passes.
    if (!granted || (*granted & (kKeyboard | kPointer)) != (kKeyboard | kPointer)) {
        error = "the pointer and keyboard were not both granted";
        return refused("Start");
    }
    const auto* streams = std::get_if<std::vector<BusStream>>(&results["streams"]);
    if (streams) {
        for (const BusStream& stream : *streams) {
            // A stream without a usable size has no place in the layout and is left out. The index
            // in m_streams is therefore the stream number used everywhere else, which can differ
            // from the portal's own order.
            if (!stream.size || stream.size->first <= 0 || stream.size->second <= 0) continue;
            m_streams.push_back(
                {stream.node,
                 {stream.position ? stream.position->first : 0, stream.position ? stream.position->second : 0,
                  stream.size->first, stream.size->second}});
        }
    }
    if (m_streams.empty()) {
        error = "no monitor stream";
        return refused("Start");
    }
    m_cursorAsMetadata = (cursorModes & kCursorMetadata) != 0;
    // A token that cannot be written does not fail the start; m_persistent just stays false.
    if (const auto* token = std::get_if<std::string>(&results["restore_token"]); token && !token->empty()) {
        // A token serves once: the next start needs this new one.
        m_persistent = WriteFileAtomically(tokenFile, *token + "\n").ok;
    }
    return true;
}

// The body runs before m_bus is destroyed, so the connection is still there for the call. Its
// error is dropped, since nobody could act on it.
PortalRemoteDesktop::~PortalRemoteDesktop() {
    if (m_session.empty()) return;
    std::string error;
    m_bus.Call(kPortal, m_session, "org.freedesktop.portal.Session", "Close", {}, {}, error);
}

// Sends one event in the layout the portal's Notify methods share: session handle, an empty
// options dictionary, then the event's own arguments. It waits for the reply, so true means the
// portal accepted the call.
bool PortalRemoteDesktop::Notify(const std::string& method, const char* /*signature*/,
                                 const std::function<bool(sd_bus_message*)>& append) {
    std::string error;
    return m_bus.Call(
        kPortal, kPortalPath, kPortalRemoteDesktop, method,
        [&](sd_bus_message* m) {
            return sd_bus_message_append(m, "o", m_session.c_str()) >= 0 && AppendDictionary(m, {}) && append(m);
        },
        {}, error);
}

std::vector<StreamPlace> PortalRemoteDesktop::Streams() const {
    std::vector<StreamPlace> places;
    for (const Shared& stream : m_streams) places.push_back(stream.place);
    return places;
}

// An index past the last stream is refused before anything is sent. The portal knows the stream by
// its PipeWire node, not by the index.
bool PortalRemoteDesktop::MovePointer(std::size_t stream, double x, double y) {
    if (stream >= m_streams.size()) return false;
    return Notify("NotifyPointerMotionAbsolute", "udd", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "udd", m_streams[stream].node, x, y) >= 0;
    });
}

bool PortalRemoteDesktop::PointerButton(std::int32_t button, bool pressed) {
    return Notify("NotifyPointerButton", "iu", [&](sd_bus_message* m) {
        return sd_bus_message_append(m, "iu", button, static_cast<std::uint32_t>(pressed)) >= 0;
    });
}

bool PortalRemoteDesktop::Keysym(std::uint32_t keysym, bool pressed) {
    return Notify("NotifyKeyboardKeysym", "iu", [&](sd_bus_message* m) {
        // The portal takes the keysym as a signed number; the cast keeps the bits, so 0xffe1
        // arrives as 65505.
        return sd_bus_message_append(m, "iu", static_cast<std::int32_t>(keysym), static_cast<std::uint32_t>(pressed)) >=
               0;
    });
}

bool PortalRemoteDesktop::WakeDevices() {
    // Stops at the first event that fails: the Shift press is sent after a move that was accepted,
    // and the release after a press that was.
    return Notify("NotifyPointerMotion", "dd",
                  [](sd_bus_message* m) { return sd_bus_message_append(m, "dd", 0.0, 0.0) >= 0; }) &&
           Keysym(kShiftLKeysym, true) && Keysym(kShiftLKeysym, false);
}

// Opens a new PipeWire connection on each call, and the caller has to close its descriptor.
// Nothing comes back when the cursor is not sent as metadata, the index is out of range or the
// portal refuses.
std::optional<CursorSource> PortalRemoteDesktop::Cursor(std::size_t stream) {
    if (!m_cursorAsMetadata || stream >= m_streams.size()) return std::nullopt;
    // The portal's PipeWire shows this session's streams and nothing else.
    CursorSource source{m_streams[stream].node, -1};
    std::string error;
    const bool opened = m_bus.Call(
        kPortal, kPortalPath, kPortalScreenCast, "OpenPipeWireRemote",
        [&](sd_bus_message* m) {
            return sd_bus_message_append(m, "o", m_session.c_str()) >= 0 && AppendDictionary(m, {});
        },
        [&](sd_bus_message* m) {
            int fd = -1;
            if (sd_bus_message_read(m, "h", &fd) < 0 || fd < 0) return false;
            // The message owns its descriptor: ours is a copy.
            source.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            return source.fd >= 0;
        },
        error);
    if (!opened) return std::nullopt;
    return source;
}

bool PortalRemoteDesktop::RoundTrip() {
    std::string error;
    // Any answered call would serve, so the version is skipped unread.
    return m_bus.GetProperty(
        kPortal, kPortalPath, kPortalRemoteDesktop, "version", "u",
        [](sd_bus_message* m) { return sd_bus_message_skip(m, "u") >= 0; }, error);
}

}  // namespace tapwell
