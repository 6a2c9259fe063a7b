#pragma once

#include "engine/InputOps.h"

struct _XDisplay;

namespace tapwell {

// The pointer on the screen of `root`, and the button mask held, when wanted;
// false when the pointer is on another screen of the display.
bool QueryRootPointer(_XDisplay* display, unsigned long root, ScreenPoint& at, unsigned int* buttons = nullptr);

}  // namespace tapwell
