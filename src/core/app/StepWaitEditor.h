#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/EngineServices.h"
#include "engine/EngineState.h"
#include "engine/PositionCapture.h"
#include "engine/ScreenPicker.h"
#include "settings/StepCondition.h"

namespace tapwell {

// Makes a step wait for the screen, from the step number's menu: the row is
// the one the menu was opened on (EditorScratch::noteRow, as for "Add Note").
// Each change goes to the step table and at once to the settings file, the
// row's condition keys only; the pictures go into the data folder (or the
// engine's picture folder).
class StepWaitEditor {
public:
    // `picker` may be null (the desktop cannot show the screen to pick from).
    StepWaitEditor(EngineState& state, EngineServices& services, ScreenPicker* picker, PositionCapture& capture);
    ~StepWaitEditor();
    StepWaitEditor(const StepWaitEditor&) = delete;
    StepWaitEditor& operator=(const StepWaitEditor&) = delete;

    // "Wait for colour…": the next F12 reads the pixel under the pointer and
    // the row waits for it there (kind colour, WaitX, WaitY, WaitColour; the
    // other fields their defaults). Until then the hint line says so and
    // keeps saying it; Escape or a run's start ends it without a change.
    void WaitForColour_Click();
    // "Wait for picture…": a still of the whole screen, a rectangle dragged
    // over it, a preview to confirm; on OK the rectangle is stored as a new
    // PNG file and the row waits for it anywhere on the screen (kind picture,
    // WaitPicture; the other fields their defaults), clicking its centre.
    void WaitForPicture_Click();
    // "Wait options…": the time-out in seconds (0: none) and what to do when
    // it runs out (go on, skip, stop), one box each; a value that is not one
    // of those is refused with a box and nothing changes.
    void WaitOptions_Click();
    // "No wait": the row waits for nothing; its keys leave the file (its
    // picture, which another set may use, stays on disk).
    void NoWait_Click();

    // Escape, or a run begins: a colour pick that waits for F12 ends.
    void CancelPick();
    // A colour pick waits for F12; the hint line is its own meanwhile.
    bool PickArmed() const { return m_pickRow >= 0; }

    // The hint line while a pick waits for F12, and after the row's condition
    // is made or taken away.
    static std::string ColourPickHint(int row);
    static std::string MadeHint(int row, const StepCondition& condition);
    // The name a new picture of `row` gets, before any is taken: "step3-picture.png".
    static std::string PictureName(int row, int attempt);

    static constexpr const char* kOptionsTitle = "Wait options";
    static constexpr const char* kPictureTitle = "Wait for picture";
    static constexpr const char* kTimeoutRefused = "Please enter a number of seconds from 0 to 1000000000.";
    static constexpr const char* kActionRefused = "Please enter go on, skip or stop.";
    static constexpr const char* kNoReader =
        "This desktop gives Tapwell no way to read the screen, so a step cannot wait for a colour or a picture here.";
    static constexpr const char* kNoPicker =
        "This desktop gives Tapwell no way to show the screen to pick a picture from.";

private:
    // The menu's row, when it is a row of the table and no run is going.
    std::optional<int> MenuRow() const;
    bool RowEditable(int row) const;
    // Says in a box why the screen cannot be read; false then.
    bool ScreenReadable();
    // F12 came while a pick waited: the colour at `at` (nothing: no place found).
    void TakeColour(std::optional<ScreenPoint> at);
    // Writes `picture` as a new file of the row's, never over another; its
    // name, or nothing (the failure told) when it cannot be written.
    std::optional<std::string> StorePicture(int row, const Image& picture);
    // Gives the row `condition`: the table, the file and the hint line.
    void Apply(int row, const StepCondition& condition);
    std::filesystem::path PictureFolder() const;
    void Tell(const std::string& text);

    EngineState& m_state;
    EngineServices& m_services;
    ScreenPicker* m_picker;
    PositionCapture& m_capture;
    int m_pickRow = -1;  // the row whose colour F12 takes; -1 none
    // What F12's read of the pixel under the pointer gave, for TakeColour.
    struct PickedPixel {
        ScreenPoint at;
        ScreenRead read;
        Image pixel;
    };
    std::optional<PickedPixel> m_picked;
    // Arms the next F12 for the colour pick.
    void ArmColourPick();
};

}  // namespace tapwell
