/*
 * Translates a picture's mouse callbacks into gestures on a named window part. The callbacks keep
 * a reference to the gestures and the bare name pointer, so both must outlive them.
 */
#include "frontend/qt/ForwardGestures.h"

#include "app/WindowModel.h"
#include "frontend/qt/PictureWidget.h"

namespace tapwell {

PointerButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return PointerButton::Left;
        case Qt::RightButton: return PointerButton::Right;
        default: return PointerButton::Other;
    }
}

bool LeftHeld(Qt::MouseButtons buttons) { return buttons.testFlag(Qt::LeftButton); }

void ForwardGestures(PictureWidget* picture, WindowGestures& gestures, const char* name, std::function<int()> row) {
    // The row is asked for at each event, not once here, so a changing row is followed; without a
    // row function it is -1.
    auto part = [name, row = std::move(row)] { return WindowPart{name, row ? row() : -1}; };
    picture->onPress = [&gestures, part](Qt::MouseButton button) { gestures.Press(part(), ButtonOf(button)); };
    picture->onRelease = [&gestures, part](Qt::MouseButton button, bool inside) {
        // A button let go outside the picture counts as released on the window itself.
        gestures.Release(inside ? part() : WindowPart{window_model::kWindowName}, ButtonOf(button));
    };
    picture->onDoubleClick = [&gestures, part] { gestures.DoubleClick(part(), PointerButton::Left); };
    picture->onMove = [&gestures, part](Qt::MouseButtons buttons) { gestures.Move(part(), LeftHeld(buttons)); };
}

}  // namespace tapwell
