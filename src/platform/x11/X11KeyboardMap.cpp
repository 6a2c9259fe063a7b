#include "platform/x11/X11KeyboardMap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace tapwell {

_XkbDesc* X11KeyboardMap::Current() {
    if (!m_stale && m_xkb) return m_xkb;
    XkbDescPtr fresh = XkbGetMap(m_display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!fresh) return m_xkb;  // keep the old map; ask again next time
    Release();
    m_xkb = fresh;
    m_stale = false;
    ++m_generation;
    return m_xkb;
}

void X11KeyboardMap::Release() {
    if (m_xkb) XkbFreeKeyboard(m_xkb, 0, True);
    m_xkb = nullptr;
}

}  // namespace tapwell
