#pragma once

#include <optional>
#include <string>

#include "common/Image.h"
#include "engine/ScreenReader.h"

namespace tapwell {

// Lets the user show a part of the screen, for a step that waits for a
// picture: the front-end's own window over the whole screen. Called from the
// user-interface thread; each call is modal (the event loop runs meanwhile,
// as in a dialog box).
class ScreenPicker {
public:
    virtual ~ScreenPicker() = default;

    // Shows `screen` (the whole screen as the ScreenReader read it, its
    // pixel 0,0 at the screen's top left) over the whole screen, still, and
    // lets the user drag a rectangle over it with the left button, the
    // rectangle drawn as it grows. Returns the rectangle in screen pixels
    // once the button is released, clamped to the screen; nothing when
    // Escape, the right button or a rectangle narrower or lower than 2
    // pixels cancelled, or the window was closed from outside.
    virtual std::optional<ScreenRect> PickRegion(const Image& screen, const std::string& prompt) = 0;
    // Shows `picture` at its size (scaled down to fit the screen if it does
    // not) above `text`, with OK and Cancel; true on OK.
    virtual bool ConfirmPicture(const Image& picture, const std::string& title, const std::string& text) = 0;
};

}  // namespace tapwell
