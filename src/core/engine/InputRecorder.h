#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Image.h"
#include "engine/EventLoop.h"
#include "engine/InputOps.h"
#include "engine/KeyStroke.h"
#include "engine/ScreenReader.h"
#include "settings/ClickButton.h"

namespace tapwell {

// What the screen showed around a click as the click was heard: the area
// read and its pixels, or why nothing could be read.
struct ClickPicture {
    ScreenRect area;
    Image pixels;
    std::string problem;  // set when nothing was read
};

// One thing the user did while a recording listened: a button press at a
// place, or a key typed as the key notation would type it.
struct RecordedInput {
    enum class Kind { Click, Key };
    Kind kind = Kind::Click;
    Milliseconds sinceStart{0};  // when it happened, counted from StartRecording
    ScreenPoint at;              // a click's place
    ClickButton button = ClickButton::Left;
    KeyStroke stroke;  // a key: the character or named key, with Shift, Ctrl and Alt as held
    // A click's picture, when the watcher given to WatchClicks took one as
    // the click was heard.
    std::optional<ClickPicture> picture;
};

// Listens to the user's clicks and keys anywhere on the desktop, whichever
// program has the focus. Modifier keys pressed on their own, other buttons and
// keys no stroke can type are left out. Called from the user-interface thread.
class InputRecorder {
public:
    // Called with each click at the moment the recorder hears it, before it
    // is kept for TakeRecorded, on the user-interface thread; what it answers
    // goes with the click. On Windows that is before the click reaches the
    // window under it; on X11 as soon as the server's event is read, racing
    // the window's own answer to it. It must neither pump nor open a box.
    using ClickWatcher = std::function<std::optional<ClickPicture>(const RecordedInput& click)>;

    virtual ~InputRecorder() = default;
    // Forgets anything heard before and listens from now on; times count from here.
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
    // What was heard since the previous call, oldest first.
    virtual std::vector<RecordedInput> TakeRecorded() = 0;

    // The watcher for the clicks heard from now on; an empty one for none.
    void WatchClicks(ClickWatcher watcher) { m_watcher = std::move(watcher); }

protected:
    // The backends call it with each click they hear, as they hear it.
    void ClickHeard(RecordedInput& click) const {
        if (m_watcher) click.picture = m_watcher(click);
    }

private:
    ClickWatcher m_watcher;
};

}  // namespace tapwell
