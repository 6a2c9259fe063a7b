/*
 * Wraps XQueryPointer, reporting root coordinates and leaving the caller's outputs untouched on
 * failure.
 */
#include "platform/x11/X11Pointer.h"

#include <X11/Xlib.h>

namespace tapwell {

bool QueryRootPointer(_XDisplay* display, unsigned long root, ScreenPoint& at, unsigned int* buttons) {
    Window rootReturn = 0, childReturn = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, root, &rootReturn, &childReturn, &rootX, &rootY, &winX, &winY, &mask)) {
        return false;
    }
    at = {rootX, rootY};
    // The mask also carries modifier bits, so callers test single button bits.
    if (buttons) *buttons = mask;
    return true;
}

}  // namespace tapwell
