#pragma once

#include <vector>

#include "engine/EventLoop.h"
#include "engine/InputOps.h"
#include "engine/KeyStroke.h"
#include "settings/ClickButton.h"

namespace tapwell {

// One thing the user did while a recording listened: a button press at a
// place, or a key typed as the key notation would type it.
struct RecordedInput {
    enum class Kind { Click, Key };
    Kind kind = Kind::Click;
    Milliseconds sinceStart{0};  // when it happened, counted from StartRecording
    ScreenPoint at;              // a click's place
    ClickButton button = ClickButton::Left;
    KeyStroke stroke;  // a key: the character or named key, with Shift, Ctrl and Alt as held
};

// Listens to the user's clicks and keys anywhere on the desktop, whichever
// program has the focus. Modifier keys pressed on their own, other buttons and
// keys no stroke can type are left out. Called from the user-interface thread.
class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    // Forgets anything heard before and listens from now on; times count from here.
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
    // What was heard since the previous call, oldest first.
    virtual std::vector<RecordedInput> TakeRecorded() = 0;
};

}  // namespace tapwell
