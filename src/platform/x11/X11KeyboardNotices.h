#pragma once

struct _XDisplay;

namespace tapwell {

// For a connection that follows the keyboard's state (XKB state notices, as
// Qt's own connection does): keeps every notice but those that tell only of
// pointer buttons. Qt asks for all of them, so without this each press and
// release anywhere on the desktop, our own clicks among them, wakes the GUI's
// reader thread for nothing; on a small machine that thread then competes
// with the click's answer for a processor. Modifier, lock and layout changes
// are still told. Returns false when the connection has no XKB.
bool IgnorePointerButtonsInKeyboardState(_XDisplay* display);

}  // namespace tapwell
