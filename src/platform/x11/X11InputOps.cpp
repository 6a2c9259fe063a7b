#include "platform/x11/X11InputOps.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/x11/X11Pointer.h"

namespace tapwell {

namespace {

// Xlib's default error handler ends the process. Errors on our connections
// are counted instead; any other connection keeps the handler it had.
XErrorHandler previousErrorHandler = nullptr;
bool errorHandlerInstalled = false;
std::unordered_map<Display*, std::uint64_t*> errorCounters;

int CountingErrorHandler(Display* display, XErrorEvent* error) {
    auto it = errorCounters.find(display);
    if (it != errorCounters.end()) {
        ++*it->second;
        return 0;
    }
    return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

std::string DisplayLabel(const char* displayName) {
    const char* name = XDisplayName(displayName);
    return (name && *name) ? name : "(unnamed)";
}

}  // namespace

std::unique_ptr<X11InputOps> X11InputOps::Open(const char* displayName, std::string& problem) {
    const std::string label = DisplayLabel(displayName);
    // One connection, asked for each extension in turn: a connection that
    // fails is always reported as such, never as a missing extension.
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        problem = "Tapwell cannot open the X display \"" + label +
                  "\". Is the X server running, and may this user connect to it?";
        return nullptr;
    }
    int xkbOpcode = 0, xkbEventBase = 0, xkbErrorBase = 0;
    int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!XkbLibraryVersion(&xkbMajor, &xkbMinor) ||
        !XkbQueryExtension(display, &xkbOpcode, &xkbEventBase, &xkbErrorBase, &xkbMajor, &xkbMinor)) {
        XCloseDisplay(display);
        problem = "The X server on \"" + label + "\" lacks the XKEYBOARD extension, which Tapwell needs to type keys.";
        return nullptr;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        problem = "The X server on \"" + label +
                  "\" lacks the XTEST extension, which Tapwell needs to move the pointer, click "
                  "and type.";
        return nullptr;
    }
    int xiOpcode = 0;
    int xiMajor = 2, xiMinor = 2;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &eventBase, &errorBase) ||
        XIQueryVersion(display, &xiMajor, &xiMinor) != Success || xiMajor < 2) {
        XCloseDisplay(display);
        problem = "The X server on \"" + label +
                  "\" lacks XInput 2, which Tapwell needs to see the hot keys and the mouse "
                  "buttons whichever program has the focus.";
        return nullptr;
    }
    return std::unique_ptr<X11InputOps>(new X11InputOps(display, xiOpcode, xkbEventBase));
}

X11InputOps::X11InputOps(_XDisplay* display, int xiOpcode, int xkbEventBase)
    : m_display(display),
      m_screen(DefaultScreen(display)),
      m_root(RootWindow(display, m_screen)),
      m_keyMap(display),
      m_keyState(display, m_root, xiOpcode, xkbEventBase, m_keyMap),
      m_typist(display, m_keyMap) {
    // Counted before the first request that could fail.
    if (!errorHandlerInstalled) {
        previousErrorHandler = XSetErrorHandler(CountingErrorHandler);
        errorHandlerInstalled = true;
    }
    errorCounters[m_display] = &m_errors;

    // Keys and buttons already down when we start count as down.
    m_keyState.Listen();
    unsigned int buttons = 0;
    if (QueryPointer(m_lastPos, &buttons)) m_keyState.NoteButtonsDown(buttons);
    XSync(m_display, False);
    m_keyState.SetClickHeard([this](RecordedInput& click) { ClickHeard(click); });
}

X11InputOps::~X11InputOps() {
    m_typist.RestoreSpareKeys();
    if (m_clockWindow != 0) XDestroyWindow(m_display, m_clockWindow);
    XSync(m_display, False);
    m_keyMap.Release();
    errorCounters.erase(m_display);
    XCloseDisplay(m_display);
}

ScreenPoint X11InputOps::GetCursorPos() {
    m_typist.RestoreSpareKeysWhenDue();
    // False means the pointer is on another screen of the display; keep the last place.
    QueryPointer(m_lastPos);
    NotifyIfQueued();
    return m_lastPos;
}

void X11InputOps::NotifyIfQueued() {
    if (m_onQueued && XEventsQueued(m_display, QueuedAlready) > 0) m_onQueued();
}

bool X11InputOps::QueueMotion(std::int32_t x, std::int32_t y) {
    m_typist.RestoreSpareKeysWhenDue();
    // The protocol carries 16-bit positions: a far position would wrap round
    // onto the screen, so clamp it to the edge as the server does a near one.
    const ScreenSize size = GetScreenSize();
    if (size.width > 0 && size.height > 0) {
        x = std::clamp(x, 0, size.width - 1);
        y = std::clamp(y, 0, size.height - 1);
    }
    m_placedAt = ScreenPoint{x, y};
    return XTestFakeMotionEvent(m_display, m_screen, x, y, CurrentTime) != 0;
}

bool X11InputOps::SetCursorPos(std::int32_t x, std::int32_t y) {
    m_heldMove = false;
    if (!QueueMotion(x, y)) return false;
    // Wait for the server: the move must be seen by whoever reads the pointer
    // next, this program or another (a click goes the same road and keeps order anyway).
    return Finish(true);
}

bool X11InputOps::SetCursorPosForClick(std::int32_t x, std::int32_t y) {
    // The move waits in Xlib's buffer and goes out in one write with the
    // click: one wake-up of the server rather than two, and the target
    // window sees the move and the press together. Whatever this program
    // sends or asks next goes after it on the same connection.
    if (!QueueMotion(x, y)) return false;
    m_heldMove = true;
    return true;
}

bool X11InputOps::SendHeldInput() {
    if (!std::exchange(m_heldMove, false)) return true;
    return Finish(true);
}

void X11InputOps::KeepServerAwake() {
    // Events the round trip reads are told of once, not at every round trip.
    const int queued = XEventsQueued(m_display, QueuedAlready);
    XSync(m_display, False);
    if (m_onQueued && XEventsQueued(m_display, QueuedAlready) > queued) m_onQueued();
}

bool X11InputOps::ClickLeft() { return ClickButton(1); }

bool X11InputOps::ClickRight() { return ClickButton(3); }

bool X11InputOps::ClickButton(unsigned int button) {
    m_typist.RestoreSpareKeysWhenDue();
    m_heldMove = false;  // it goes out with this click
    if (m_placedAt) {
        m_clickedAt = std::exchange(m_placedAt, std::nullopt);
    } else if (!m_inBurst) {
        m_clickedAt.reset();  // wherever the pointer was
    }
    if (!XTestFakeButtonEvent(m_display, button, True, CurrentTime)) return false;
    if (!XTestFakeButtonEvent(m_display, button, False, CurrentTime)) return false;
    if (m_inBurst) {
        if (++m_burstClicks % kBurstSyncEvery != 0) return true;
        return Finish(true);
    }
    // Wait for the server: the next step's wait is measured from the end of
    // this click, which must not be before the server made it.
    return Finish(true);
}

void X11InputOps::BeginClickBurst() {
    m_inBurst = true;
    m_burstClicks = 0;
    m_keyState.ListenToButtons(false);
}

void X11InputOps::EndClickBurst() {
    m_inBurst = false;
    // The clicks sent meanwhile came back as no events; the buttons are read afresh.
    m_keyState.ListenToButtons(true);
    Finish(true);
}

bool X11InputOps::MoveAbsolute(std::int32_t nx, std::int32_t ny) {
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

ScreenSize X11InputOps::GetScreenSize() {
    return {DisplayWidth(m_display, m_screen), DisplayHeight(m_display, m_screen)};
}

std::uint16_t X11InputOps::GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    DrainEvents(false);
    return m_keyState.Query(virtualKey);
}

bool X11InputOps::QueryPointer(ScreenPoint& at, unsigned int* buttons) {
    return QueryRootPointer(m_display, m_root, at, buttons);
}

ScreenPoint X11InputOps::GetLeftPressPos() {
    DrainEvents(true);
    const std::optional<ScreenPoint> press = m_keyState.LeftPressPos();
    return press ? *press : GetCursorPos();
}

void X11InputOps::StartRecording() {
    // What happened before (the press that chose the menu item among it) is
    // read first and left out.
    XSync(m_display, False);
    m_keyState.ReadPendingEvents();
    m_keyState.StartRecording(ServerTimeNow());
    NotifyIfQueued();
}

void X11InputOps::StopRecording() { m_keyState.StopRecording(); }

std::vector<RecordedInput> X11InputOps::TakeRecorded() {
    DrainEvents(true);
    NotifyIfQueued();
    return m_keyState.TakeRecorded();
}

unsigned long X11InputOps::ServerTimeNow() {
    if (m_clockWindow == 0) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        m_clockWindow =
            XCreateWindow(m_display, m_root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
    }
    const Atom property = XInternAtom(m_display, "_TAPWELL_CLOCK", False);
    const unsigned char nothing = 0;
    XChangeProperty(m_display, m_clockWindow, property, XA_STRING, 8, PropModeAppend, &nothing, 0);
    // Waits for this window's notice only; other events stay queued.
    XEvent event;
    XWindowEvent(m_display, m_clockWindow, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void X11InputOps::DrainEvents(bool force) {
    // A scan of all 256 codes asks 256 times in a row: reading the socket once
    // a millisecond is plenty.
    const SteadyTime now = std::chrono::steady_clock::now();
    if (!force && now - m_lastDrain < std::chrono::milliseconds(1)) return;
    m_lastDrain = now;
    m_typist.RestoreSpareKeysWhenDue();
    m_keyState.ReadPendingEvents();
}

bool X11InputOps::SendKeyStrokes(const std::vector<KeyStroke>& strokes, bool wait) {
    m_typist.RestoreSpareKeysWhenDue();
    DrainEvents(true);
    const bool typed = m_typist.Type(strokes);
    return Finish(wait) && typed;
}

bool X11InputOps::FocusFollowedClick() {
    // Without a window manager nothing moves the focus on a click: the keys
    // go where they would have gone anyway.
    XWindowAttributes rootAttributes{};
    if (!XGetWindowAttributes(m_display, m_root, &rootAttributes) ||
        !(rootAttributes.all_event_masks & SubstructureRedirectMask)) {
        return true;
    }
    Window rootReturn = 0, underPointer = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_display, m_root, &rootReturn, &underPointer, &rootX, &rootY, &winX, &winY, &mask)) {
        return true;  // the pointer is on another screen
    }
    // The window manager's grab of the last click freezes the pointer until
    // it lets the click through: our move and click wait in the server, and
    // the pointer and the focus are still where they were before.
    if (m_clickedAt && !(*m_clickedAt == ScreenPoint{rootX, rootY})) return false;
    if (underPointer == None) return true;  // the root itself: no window to take the focus
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    // PointerRoot sends the keys to the window under the pointer.
    if (focus == PointerRoot) return true;
    if (focus == None) return false;
    return TopLevelOf(focus) == underPointer;
}

unsigned long X11InputOps::TopLevelOf(unsigned long window) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == m_root || parent == None) return window;
        window = parent;
    }
}

bool X11InputOps::Finish(bool wait) {
    const std::uint64_t errorsBefore = m_errors;
    if (wait) {
        XSync(m_display, False);
        return m_errors == errorsBefore;
    }
    XFlush(m_display);
    return true;
}

int X11InputOps::ConnectionFd() const { return ConnectionNumber(m_display); }

}  // namespace tapwell
