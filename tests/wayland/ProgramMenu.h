#pragma once

#include "engine/InputOps.h"

namespace tapwell::test {

// "Enable HotKeys" chosen in the window program's main menu as a user does,
// with `user`'s pointer and keyboard, the program's window having its top
// left corner at `window`: a right press on the painted title strip opens
// the menu at the pointer, a move off the menu leaves no item current, and
// the keyboard walks down to the item and chooses it. Twelve items come
// before it (Record Steps is hidden on Wayland): a change of the menu
// changes the count here.
void ChooseEnableHotKeys(InputOps& user, ScreenPoint window);

}  // namespace tapwell::test
