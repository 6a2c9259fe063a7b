#pragma once

#include "engine/InputOps.h"

namespace tapwell::test {

// An item of the window program's main menu chosen as a user does, with
// `user`'s pointer and keyboard, the program's window having its top left
// corner at `window`: a right press on the painted title strip opens the
// menu at the pointer, a move off the menu leaves no item current, and the
// keyboard walks down to the item and chooses it. Its place comes from the
// menu model, less the items a Wayland desktop does not show (Record Steps).
void ChooseFromMainMenu(InputOps& user, ScreenPoint window, const char* item);

// "Enable HotKeys" chosen so.
inline void ChooseEnableHotKeys(InputOps& user, ScreenPoint window) { ChooseFromMainMenu(user, window, "eht"); }

// An item of a row's step number menu (from 0), chosen the same way after
// a left click on the row's number, which opens the menu at the pointer.
void ChooseFromNoteMenu(InputOps& user, ScreenPoint window, int row, const char* item);

}  // namespace tapwell::test
