#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/EngineTimers.h"
#include "engine/InputRecorder.h"

namespace tapwell {

class StepCount;

// "Record Steps": while on, each left or right click the user makes outside
// the program's own windows becomes the next step (its place, its button and
// the wait since the click before), and the keys typed up to the next click
// become that step's text to type. Turning it on starts a new recording that
// fills the table from row 1; the step count follows the rows recorded. Escape
// or the item again ends it. Nothing of it is stored but the table. A
// recording that would need a row more than the table holds, or a text longer
// than the editor takes, ends there with a message.
//
// With "Record pictures" checked, each recorded click also waits for its
// picture: the square around it (ClickPictures.h), read as the recorder hears
// the click and written into the picture folder, so a run clicks there once
// the screen shows it again. A click whose picture cannot be read is recorded
// without it, and the hint line says so once a recording; a picture that
// cannot be written ends the recording with the write's message.
class StepRecording {
public:
    StepRecording(EngineState& state, EngineServices& services, EngineTimers& timers, StepCount& steps);

    // Whether the desktop can tell the user's clicks and keys at all.
    bool Available() const { return m_services.input.Recorder() != nullptr; }
    bool Recording() const { return m_state.options->recordSteps; }

    // The menu item "Record Steps": starts a new recording, or ends this one.
    void MenuClick();
    // Takes what was heard into the table: on the poll, when input arrives,
    // and before the recording ends.
    void Poll();
    // Ends a recording, keeping what was heard until now; nothing when none runs.
    void End();

    // "Rec 3, Esc ends": the steps recorded so far and how to end.
    static std::string HintText(int steps);
    // "Rec 3, no pictures": the first step recorded without its picture.
    static std::string NoPicturesHint(int steps);
    // Minutes and seconds to the tenth ("1", "15.3" for 75.34 s).
    static void SplitWait(Milliseconds wait, std::string& minutes, std::string& seconds);

private:
    void Start();
    void Stop();
    // Both false when the recording ended at a limit.
    bool AddClick(const RecordedInput& click);
    bool AddKey(const KeyStroke& stroke);
    // The recorder's watcher: the picture around a click as it is heard.
    std::optional<ClickPicture> WatchClick(const RecordedInput& click);
    // The last row recorded waits for the click's picture; false when the
    // recording ended because the picture could not be written.
    bool AddPicture(const RecordedInput& click);
    void EndAtLimit(const std::string& message);
    void ShowCount();

    EngineState& m_state;
    EngineServices& m_services;
    EngineTimers& m_timers;
    StepCount& m_steps;
    int m_recorded = 0;              // rows filled by this recording
    std::size_t m_lastRowChars = 0;  // the last row's text to type, as the editor's box counts it
    Milliseconds m_lastClick{0};
    bool m_toldNoPictures = false;  // the hint said once that a click has no picture
    int m_nextPicture = 1;          // the number the next picture's name is looked for from
};

}  // namespace tapwell
