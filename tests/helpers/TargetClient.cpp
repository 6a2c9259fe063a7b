// tapwell_target LOGFILE: a plain Xlib window that covers the whole screen,
// takes the keyboard focus and writes one line per button or key event it
// receives to LOGFILE, flushed at once, so a test can see exactly what
// reached a program other than Tapwell. Prints "ready" when it is mapped and
// focused. Runs until it is killed.
//
//   ButtonPress button=1 x=100 y=200
//   ButtonRelease button=1 x=100 y=200
//   KeyPress keysym=a state=0x0 text=a
//
// Text is the key's UTF-8 text; bytes below 0x20, 0x7f and "\" are written as \xNN.
//
// --show X,Y,MS: MS milliseconds after "ready", the known picture
// (tests/helpers/KnownPicture.h) appears with its top left corner at X,Y, and
// the log says when, in CLOCK_MONOTONIC microseconds:
//
//   Shown x=X y=Y us=MICROSECONDS
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "helpers/KnownPicture.h"

namespace {

long long MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The known picture at x, y of the window (a 24- or 32-bit TrueColor visual).
void DrawKnownPicture(Display* display, Window window, int x, int y) {
    const int screen = DefaultScreen(display);
    const int side = tapwell::test::kKnownPictureSide;
    static std::vector<std::uint32_t> words;
    words.resize(static_cast<std::size_t>(side) * side);
    for (int row = 0; row < side; ++row) {
        for (int col = 0; col < side; ++col)
            words[static_cast<std::size_t>(row) * side + col] = tapwell::test::KnownPicturePixel(col, row) & 0xFFFFFFu;
    }
    XImage* image =
        XCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned int>(DefaultDepth(display, screen)),
                     ZPixmap, 0, reinterpret_cast<char*>(words.data()), side, side, 32, side * 4);
    if (!image) return;
    XPutImage(display, window, DefaultGC(display, screen), image, 0, 0, x, y, side, side);
    image->data = nullptr;
    XDestroyImage(image);
}

std::string Utf8(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Without an input method: the text of Latin-1 and Unicode keysyms, and the
// control characters XLookupString gives.
std::string TextWithoutInputMethod(XKeyEvent& event, KeySym& keysym) {
    char buffer[32] = {};
    const int length = XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        if (length == 1 && static_cast<unsigned char>(buffer[0]) < 0x20) return {buffer, 1};
        return Utf8(static_cast<std::uint32_t>(keysym));
    }
    if ((keysym & 0xFF000000UL) == 0x01000000UL) return Utf8(static_cast<std::uint32_t>(keysym & 0x00FFFFFFUL));
    return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // --share-focus: let other windows take the keyboard focus, for tests that
    // type into the program's own fields. --times: end each button line with
    // the server's time of the event, " t=MILLISECONDS", for the benchmarks;
    // --receipt-times: with " us=MICROSECONDS", the CLOCK_MONOTONIC time at
    // which this client read the event (as tapwell_wayland_target's).
    bool shareFocus = false, times = false, receiptTimes = false;
    int showX = 0, showY = 0, showAfter = -1;
    int arg = 1;
    for (; arg < argc - 1; ++arg) {
        if (std::strcmp(argv[arg], "--share-focus") == 0) {
            shareFocus = true;
        } else if (std::strcmp(argv[arg], "--times") == 0) {
            times = true;
        } else if (std::strcmp(argv[arg], "--receipt-times") == 0) {
            receiptTimes = true;
        } else if (std::strcmp(argv[arg], "--show") == 0 && arg + 1 < argc - 1 &&
                   std::sscanf(argv[arg + 1], "%d,%d,%d", &showX, &showY, &showAfter) == 3 && showAfter >= 0) {
            ++arg;
        } else {
            break;
        }
    }
    if (arg != argc - 1) {
        std::fprintf(stderr,
                     "usage: tapwell_target [--share-focus] [--times] [--receipt-times] [--show X,Y,MS] LOGFILE\n");
        return 2;
    }
    const char* logPath = argv[argc - 1];
    std::FILE* log = std::fopen(logPath, "w");
    if (!log) {
        std::perror(logPath);
        return 1;
    }
    std::setlocale(LC_CTYPE, "");
    if (!XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
    XSetLocaleModifiers("");

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tapwell_target: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask |
                            FocusChangeMask | ExposureMask;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), 0, 0, static_cast<unsigned int>(DisplayWidth(display, screen)),
        static_cast<unsigned int>(DisplayHeight(display, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "tapwell_target");

    XIM inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    XIC inputContext = nullptr;
    if (inputMethod) {
        inputContext = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                                 window, XNFocusWindow, window, nullptr);
    }
    if (inputContext) {
        long filterEvents = 0;
        XGetICValues(inputContext, XNFilterEvents, &filterEvents, nullptr);
        XSelectInput(display, window, attributes.event_mask | filterEvents);
        XSetICFocus(inputContext);
    }

    // Xlib loads the keyboard map at the first key lookup; a map change made
    // before that (a character bound just for typing it) could be missed. Load it now.
    XKeysymToKeycode(display, XK_space);

    XMapRaised(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window) break;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    const auto showAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(showAfter);
    bool shown = false;
    for (;;) {
        if (showAfter >= 0 && !shown) {
            // Until the picture is due: events as they come, then the picture.
            if (XPending(display) == 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(showAt - std::chrono::steady_clock::now());
                pollfd fd{ConnectionNumber(display), POLLIN, 0};
                if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count()) + 1) == 0) {
                    if (std::chrono::steady_clock::now() < showAt) continue;
                    DrawKnownPicture(display, window, showX, showY);
                    XSync(display, False);
                    shown = true;
                    std::fprintf(log, "Shown x=%d y=%d us=%lld\n", showX, showY, MonotonicMicroseconds());
                    std::fflush(log);
                    continue;
                }
            }
        }
        XEvent event;
        XNextEvent(display, &event);
        timespec now{};
        if (receiptTimes) clock_gettime(CLOCK_MONOTONIC, &now);
        if (XFilterEvent(&event, None)) continue;
        switch (event.type) {
            case ButtonPress:
            case ButtonRelease:
                std::fprintf(log, "%s button=%u x=%d y=%d", event.type == ButtonPress ? "ButtonPress" : "ButtonRelease",
                             event.xbutton.button, event.xbutton.x_root, event.xbutton.y_root);
                if (times) std::fprintf(log, " t=%lu", static_cast<unsigned long>(event.xbutton.time));
                if (receiptTimes) {
                    std::fprintf(log, " us=%lld", static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
                }
                std::fputc('\n', log);
                std::fflush(log);
                break;
            case KeyPress: {
                KeySym keysym = NoSymbol;
                std::string text;
                if (inputContext) {
                    char buffer[64] = {};
                    Status status = 0;
                    const int length =
                        Xutf8LookupString(inputContext, &event.xkey, buffer, sizeof buffer - 1, &keysym, &status);
                    if (status == XLookupChars || status == XLookupBoth) {
                        text.assign(buffer, static_cast<std::size_t>(length));
                    }
                    if (status == XLookupChars) keysym = NoSymbol;
                } else {
                    text = TextWithoutInputMethod(event.xkey, keysym);
                }
                const char* name = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
                std::fprintf(log, "KeyPress keysym=%s state=0x%x text=%s\n", name ? name : "NoSymbol", event.xkey.state,
                             Escaped(text).c_str());
                std::fflush(log);
                break;
            }
            case Expose:
                if (shown && event.xexpose.count == 0) DrawKnownPicture(display, window, showX, showY);
                break;
            case MappingNotify:
                // As every Xlib client should: the key map changed, look keys up afresh.
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            case FocusOut:
                // Nothing else should take the focus in a test; take it back if it happens.
                if (!shareFocus && event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior) {
                    XSetInputFocus(display, window, RevertToParent, CurrentTime);
                }
                break;
            default: break;
        }
    }
}
