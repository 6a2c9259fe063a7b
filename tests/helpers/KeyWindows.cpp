/*
 * Puts up two X11 windows and counts the key presses that arrive at each. The object owns one
 * display connection, opened by the constructor and closed by the destructor; the other methods
 * use it unchecked, so Connected() has to be true first. Open() fills in the window ids that
 * Middle() and KeysReceived() read, so it comes before them.
 */
#include "helpers/KeyWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace tapwell::test {

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

}  // namespace

KeyWindows::KeyWindows(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str())) {}

KeyWindows::~KeyWindows() {
    if (m_display) XCloseDisplay(m_display);
}

bool KeyWindows::WindowManagerRuns(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, DefaultRootWindow(m_display), &attributes);
        // The X server lets one client at a time select SubstructureRedirect on the root window,
        // and a window manager does so; all_event_masks joins the masks of all clients, so the bit
        // shows here.
        if (attributes.all_event_masks & SubstructureRedirectMask) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool KeyWindows::Mapped(unsigned long window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    XEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
        XSync(m_display, False);
        // Takes only this window's MapNotify off the queue; key presses stay there for
        // KeysReceived().
        if (XCheckTypedWindowEvent(m_display, window, MapNotify, &event)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void KeyWindows::Open() {
    const int lefts[2] = {60, 560};
    for (std::size_t i = 0; i < 2; ++i) {
        const Window window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), lefts[i], 200, kWidth,
                                                  kHeight, 0, 0, WhitePixel(m_display, DefaultScreen(m_display)));
        // Selected before the window is mapped, or its MapNotify would not reach Mapped().
        XSelectInput(m_display, window, KeyPressMask | StructureNotifyMask);
        // Placed where asked, and taking the focus when given it.
        XSizeHints size{};
        size.flags = USPosition | USSize;
        size.x = lefts[i];
        size.y = 200;
        size.width = kWidth;
        size.height = kHeight;
        XSetWMNormalHints(m_display, window, &size);
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(m_display, window, &hints);
        XStoreName(m_display, window, i == 0 ? "left entry" : "right entry");
        // A window manager still starting may drop the request: it is made
        // again until the window is mapped.
        for (int attempt = 0; attempt < 50 && !Mapped(window); ++attempt) XMapWindow(m_display, window);
        m_windows[i] = window;
    }
}

ScreenPoint KeyWindows::Middle(std::size_t window) {
    int x = 0, y = 0;
    Window child = 0;
    // Asks the server rather than adding to `lefts`, since a window manager may move the window or
    // put it in a frame. A window whose corner is at 60,200 gives 260,350.
    XTranslateCoordinates(m_display, m_windows[window], DefaultRootWindow(m_display), kWidth / 2, kHeight / 2, &x, &y,
                          &child);
    return {x, y};
}

std::array<std::size_t, 2> KeyWindows::KeysReceived(std::size_t count, std::chrono::milliseconds timeout) {
    std::array<std::size_t, 2> got{};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress) continue;
            for (std::size_t i = 0; i < 2; ++i) {
                if (event.xkey.window == m_windows[i]) ++got[i];
            }
        }
        // Checked after the queue is drained, so a zero time-out still counts what has arrived,
        // and the sum can exceed `count`.
        if (got[0] + got[1] >= count || std::chrono::steady_clock::now() >= deadline) return got;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace tapwell::test
