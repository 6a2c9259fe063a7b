#include "platform/portal/PortalInputOps.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "platform/x11/X11KeyTable.h"

namespace tapwell {

namespace {

// Long enough for a headless mutter's seat to take a new device's events.
constexpr std::chrono::milliseconds kDeviceWarmUp{80};
constexpr std::chrono::seconds kDevicesLimit{2};
constexpr std::chrono::milliseconds kDevicesPoll{5};
constexpr std::uint32_t kPointerAndKeyboard = 3;  // wl_seat's capability bits
// The stream sends its first frame as it starts, and one per move after.
constexpr std::chrono::seconds kFirstCursorWait{2};
// A move of our own shows on the stream a frame later; readings that come
// sooner and put the pointer elsewhere were on their way before it.
constexpr std::chrono::milliseconds kOwnMoveShown{250};
// Tapwell's own moves in a row that a late frame may still show; a glide
// makes many, and past this many the user's move counts after kOwnMoveShown.
constexpr std::size_t kStalePlacesKept = 256;

constexpr std::uint32_t kControlLKeysym = 0xffe3, kAltLKeysym = 0xffe9;

}  // namespace

PortalInputOps::PortalInputOps(std::unique_ptr<RemoteDesktopSession> session, std::string waylandDisplay)
    : m_session(std::move(session)), m_waylandDisplay(std::move(waylandDisplay)), m_streams(m_session->Streams()) {
    FetchKeymap();
    // The screen: the box round every streamed monitor.
    if (!m_streams.empty()) {
        std::int32_t left = m_streams.front().x, top = m_streams.front().y;
        std::int32_t right = left + m_streams.front().width, bottom = top + m_streams.front().height;
        for (const StreamPlace& place : m_streams) {
            left = std::min(left, place.x);
            top = std::min(top, place.y);
            right = std::max(right, place.x + place.width);
            bottom = std::max(bottom, place.y + place.height);
        }
        m_origin = {left, top};
        m_size = {right - left, bottom - top};
    }
    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        std::optional<CursorSource> source = m_session->Cursor(i);
        if (!source) {
            m_cursorProblem = "the screen cast does not carry the cursor's place";
            m_cursors.clear();
            break;
        }
        std::unique_ptr<CursorStream> cursor = CursorStream::Open(*source, m_streams[i], m_cursorProblem);
        if (!cursor) {
            m_cursors.clear();
            break;
        }
        m_cursors.push_back(std::move(cursor));
    }
}

std::string PortalInputOps::CursorProblem() const {
    if (m_cursors.empty()) return m_cursorProblem;
    for (const auto& cursor : m_cursors) {
        if (std::string failure = cursor->Failure(); !failure.empty()) return failure;
    }
    if (!LatestReading()) return "the screen cast has not told the cursor's place";
    return {};
}

std::optional<CursorStream::Reading> PortalInputOps::LatestReading() const {
    // The pointer is on the monitor whose stream saw it last; where none
    // has it, the newest reading says it is off them all.
    std::optional<CursorStream::Reading> onStream, any;
    for (const auto& cursor : m_cursors) {
        const std::optional<CursorStream::Reading> reading = cursor->Latest();
        if (!reading) continue;
        if (!any || reading->at > any->at) any = reading;
        if (reading->onStream && (!onStream || reading->at > onStream->at)) onStream = reading;
    }
    return onStream ? onStream : any;
}

bool PortalInputOps::PointerIsLive() {
    if (m_cursors.empty()) return false;
    for (const auto& cursor : m_cursors) {
        if (!cursor->Failure().empty()) return false;
    }
    return LatestReading().has_value();
}

ScreenPoint PortalInputOps::GetCursorPos() {
    if (!PointerIsLive()) return m_lastPos;
    CursorStream::Reading reading = *LatestReading();
    reading.place = {reading.place.x - m_origin.x, reading.place.y - m_origin.y};
    if (m_ownMoveAt) {
        const bool newer = reading.at > *m_ownMoveAt;
        const bool shown = newer && reading.onStream && reading.place == m_lastPos;
        const bool stale = std::find(m_stalePlaces.begin(), m_stalePlaces.end(), reading.place) != m_stalePlaces.end();
        const bool overtaken = newer && !stale && std::chrono::steady_clock::now() - *m_ownMoveAt >= kOwnMoveShown;
        if (!shown && !overtaken) return m_lastPos;
        m_ownMoveAt.reset();
        m_stalePlaces.clear();
    }
    // Off every streamed monitor: its last place on them is all that is known.
    if (!reading.onStream) return m_lastPos;
    m_lastPos = reading.place;
    return m_lastPos;
}

std::optional<ScreenPoint> PortalInputOps::PointerForCapture() {
    if (!PointerIsLive()) return std::nullopt;
    return GetCursorPos();
}

void PortalInputOps::FetchKeymap() {
    if (m_keymap || m_keymapTries >= kKeymapTries) return;
    ++m_keymapTries;
    m_keymap = CompositorKeymap::Fetch(m_waylandDisplay.empty() ? nullptr : m_waylandDisplay.c_str());
}

bool PortalInputOps::WarmUp() {
    if (!m_session->WakeDevices() || !m_session->RoundTrip()) return false;
    // The seat shows the devices once they are made; where it cannot be
    // asked, the wait below serves alone.
    const char* display = m_waylandDisplay.empty() ? nullptr : m_waylandDisplay.c_str();
    const auto deadline = std::chrono::steady_clock::now() + kDevicesLimit;
    for (;;) {
        const std::optional<std::uint32_t> capabilities = CompositorKeymap::SeatCapabilities(display);
        if (!capabilities || (*capabilities & kPointerAndKeyboard) == kPointerAndKeyboard) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kDevicesPoll);
    }
    // Clients bind the new devices, and the compositor's seat takes their
    // first events, a moment later.
    std::this_thread::sleep_for(kDeviceWarmUp);
    // The pointer's place is known from the streams' first frames on.
    const auto cursorDeadline = std::chrono::steady_clock::now() + kFirstCursorWait;
    for (const auto& cursor : m_cursors) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(cursorDeadline - std::chrono::steady_clock::now());
        if (!cursor->WaitForReadingAfter(0, std::max(left, std::chrono::milliseconds(0))) &&
            cursor->Failure().empty()) {
            m_cursorProblem = "no cursor metadata came within " + std::to_string(kFirstCursorWait.count()) + " s";
        }
    }
    return m_session->RoundTrip();
}

std::string PortalInputOps::Limits() const {
    std::string limits = "through " + m_session->Name() + "; ";
    if (const std::string problem = CursorProblem(); !problem.empty())
        limits += "the pointer's live position is unknown (" + problem + "; the last one set is used); ";
    limits +=
        "Escape, F6 and F12 are not heard (bind tapwell --stop, --pause and --capture to the desktop's shortcuts); ";
    limits += "only characters of the desktop's keyboard layout are typed, the rest are reported; ";
    if (const std::string monitors = m_session->MonitorsLimit(); !monitors.empty()) limits += monitors + "; ";
    return limits + "Record Steps is off";
}

ScreenSize PortalInputOps::GetScreenSize() { return m_size; }

bool PortalInputOps::SetCursorPos(std::int32_t x, std::int32_t y) {
    if (m_streams.empty() || m_size.width <= 0 || m_size.height <= 0) return false;
    // In the layout; a place between monitors goes to the nearest edge of the nearest one.
    const std::int64_t lx = static_cast<std::int64_t>(m_origin.x) + std::clamp(x, 0, m_size.width - 1);
    const std::int64_t ly = static_cast<std::int64_t>(m_origin.y) + std::clamp(y, 0, m_size.height - 1);
    std::size_t nearest = 0;
    std::int64_t nearestDistance = -1;
    std::int32_t localX = 0, localY = 0;
    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        const StreamPlace& place = m_streams[i];
        const std::int64_t cx = std::clamp<std::int64_t>(lx, place.x, place.x + place.width - 1);
        const std::int64_t cy = std::clamp<std::int64_t>(ly, place.y, place.y + place.height - 1);
        const std::int64_t distance = (cx - lx) * (cx - lx) + (cy - ly) * (cy - ly);
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
            localX = static_cast<std::int32_t>(cx - place.x);
            localY = static_cast<std::int32_t>(cy - place.y);
        }
    }
    if (!m_session->MovePointer(nearest, localX, localY)) return false;
    const StreamPlace& place = m_streams[nearest];
    if (!m_cursors.empty()) {
        if (m_stalePlaces.size() < kStalePlacesKept) {
            m_stalePlaces.push_back(m_lastPos);
            if (const std::optional<CursorStream::Reading> shown = LatestReading()) {
                m_stalePlaces.push_back({shown->place.x - m_origin.x, shown->place.y - m_origin.y});
            }
        }
        m_ownMoveAt = std::chrono::steady_clock::now();
    }
    m_lastPos = {place.x + localX - m_origin.x, place.y + localY - m_origin.y};
    return true;
}

bool PortalInputOps::MoveAbsolute(std::int32_t nx, std::int32_t ny) {
    const ScreenSize size = GetScreenSize();
    if (size.width <= 0 || size.height <= 0) return false;
    // The inverse of the engine's nearest(x * 65535 / W), so every pixel it aims at is hit.
    auto toPixel = [](std::int32_t normalised, std::int32_t extent) {
        const double clamped = std::clamp(normalised, 0, 65535);
        const auto pixel = static_cast<std::int32_t>(std::nearbyint(clamped * extent / 65535.0));
        return std::clamp(pixel, 0, extent - 1);
    };
    return SetCursorPos(toPixel(nx, size.width), toPixel(ny, size.height));
}

bool PortalInputOps::Click(std::int32_t button, int virtualKey) {
    const bool ok = m_session->PointerButton(button, true) && m_session->PointerButton(button, false);
    if (virtualKey == kVkLButton) {
        m_leftPressed = true;
        m_leftPressAt = m_lastPos;
    } else {
        m_rightPressed = true;
    }
    return ok;
}

bool PortalInputOps::ClickLeft() { return Click(BTN_LEFT, kVkLButton); }

bool PortalInputOps::ClickRight() { return Click(BTN_RIGHT, kVkRButton); }

std::uint16_t PortalInputOps::GetAsyncKeyState(int virtualKey) {
    // Only Tapwell's own clicks are known; they are over when the call returned.
    if (virtualKey == kVkLButton) return std::exchange(m_leftPressed, false) ? kKeyPressedSinceLastQuery : 0;
    if (virtualKey == kVkRButton) return std::exchange(m_rightPressed, false) ? kKeyPressedSinceLastQuery : 0;
    return 0;
}

std::optional<std::uint32_t> PortalInputOps::KeysymFor(const KeyStroke& stroke) const {
    // xkb keysyms are X's: the key table the X11 backend types with serves here too.
    const auto keysym = static_cast<std::uint32_t>(stroke.key == NamedKey::None ? KeysymForCharacter(stroke.character)
                                                                                : KeysymForNamedKey(stroke.key));
    if (keysym == 0) return std::nullopt;
    if (m_keymap) {
        if (!m_keymap->Types(keysym)) return std::nullopt;
    } else if (stroke.key == NamedKey::None && (stroke.character < 0x20 || stroke.character > 0x7e) &&
               stroke.character != U'\t' && stroke.character != U'\r' && stroke.character != U'\n') {
        // Without the map, US keys: what lies beyond ASCII may have none.
        return std::nullopt;
    }
    return keysym;
}

bool PortalInputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool /*wait*/) {
    FetchKeymap();
    bool ok = true;
    for (const KeyStroke& stroke : strokes) {
        const std::optional<std::uint32_t> keysym = KeysymFor(stroke);
        if (!keysym) {
            m_untyped.push_back(stroke);
            ok = false;
            continue;
        }
        // The modifiers go down as keys around the stroke; a character that
        // needs Shift or AltGr gets it from the compositor.
        std::vector<std::uint32_t> held;
        if (stroke.control) held.push_back(kControlLKeysym);
        if (stroke.alt) held.push_back(kAltLKeysym);
        if (stroke.shift) held.push_back(kShiftLKeysym);
        for (std::uint32_t modifier : held) ok = m_session->Keysym(modifier, true) && ok;
        ok = m_session->Keysym(*keysym, true) && m_session->Keysym(*keysym, false) && ok;
        for (auto it = held.rbegin(); it != held.rend(); ++it) ok = m_session->Keysym(*it, false) && ok;
    }
    // Every event's call has been answered: the compositor has them.
    return ok;
}

std::vector<KeyStroke> PortalInputOps::TakeUntypedStrokes() { return std::exchange(m_untyped, {}); }

}  // namespace tapwell
