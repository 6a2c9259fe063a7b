/*
 * Narrows which XKB state notices a connection receives.
 */
#include "platform/x11/X11KeyboardNotices.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace tapwell {

bool IgnorePointerButtonsInKeyboardState(_XDisplay* display) {
    if (!display) return false;
    // The first mask names the components to change, the second those to keep, so the
    // pointer-button bit is switched off.
    const bool selected = XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask,
                                                XkbAllStateComponentsMask & ~XkbPointerButtonMask) != 0;
    // Sends the request now instead of leaving it in Xlib's buffer.
    XFlush(display);
    return selected;
}

}  // namespace tapwell
