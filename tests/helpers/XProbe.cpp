#include "helpers/XProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tapwell::test {

XProbe::XProbe(const std::string& displayName) : m_display(XOpenDisplay(displayName.c_str())) {}

XProbe::~XProbe() {
    if (m_display) XCloseDisplay(m_display);
}

ScreenPoint XProbe::Pointer() {
    Window root = 0, child = 0;
    int rootX = -1, rootY = -1, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {rootX, rootY};
}

void XProbe::WarpPointer(ScreenPoint to) {
    XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, to.x, to.y);
    XSync(m_display, False);
}

std::vector<unsigned long> XProbe::KeyboardMap() {
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    std::vector<unsigned long> map(syms, syms + (maxCode - minCode + 1) * perCode);
    XFree(syms);
    return map;
}

bool XProbe::KeymapHas(unsigned long keysym) {
    for (unsigned long sym : KeyboardMap()) {
        if (sym == keysym) return true;
    }
    return false;
}

int XProbe::KeycodeOf(unsigned long keysym) { return XKeysymToKeycode(m_display, keysym); }

void XProbe::MapKeycode(int keycode, unsigned long keysym) {
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, keycode, 2, syms, 1);
    XSync(m_display, False);
}

void XProbe::TapKeycode(int keycode) {
    XTestFakeKeyEvent(m_display, static_cast<unsigned int>(keycode), True, CurrentTime);
    XTestFakeKeyEvent(m_display, static_cast<unsigned int>(keycode), False, CurrentTime);
    XSync(m_display, False);
}

std::vector<std::uint32_t> XProbe::Pixels(int x, int y, int width, int height) {
    const int screen = DefaultScreen(m_display);
    // A rectangle off the screen is an X error, which would end the test.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > DisplayWidth(m_display, screen) ||
        y + height > DisplayHeight(m_display, screen))
        return {};
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace tapwell::test
