#pragma once

#include <Qt>
#include <functional>

#include "app/WindowGestures.h"

namespace tapwell {

class PictureWidget;

// Qt's button as the gestures name it.
PointerButton ButtonOf(Qt::MouseButton button);
bool LeftHeld(Qt::MouseButtons buttons);

// Hands a picture's presses, releases, double clicks and moves to the
// window's gestures as the window model's part `name` (of the row `row`
// gives, for a step row's picture).
void ForwardGestures(PictureWidget* picture, WindowGestures& gestures, const char* name, std::function<int()> row = {});

}  // namespace tapwell
