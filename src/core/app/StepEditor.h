#pragma once

#include <string>

#include "engine/WindowHost.h"
#include "settings/ClickButton.h"

namespace tapwell {

class Dialogs;
class EngineState;
class SettingsStore;
struct Step;

// The text of one field of a step, for the editor and the window alike.
const std::string& FieldText(const Step& step, StepField field);
std::string& FieldText(Step& step, StepField field);

// What the window does after a button press on a step number.
enum class NumberMenu { Main, Note };

// The step table's editing gestures, without widgets: the window calls these
// with the row and field, and draws the state they leave.
class StepEditor {
public:
    StepEditor(EngineState& state, Dialogs& dialogs, SettingsStore& settings);

    // A click in a number field: every step number back to the idle colour,
    // this row's red.
    void FieldClick(int row, StepField field);
    // Leaving a number field: a text that is not empty and not numeric shows
    // "Non-numeric character in the field." (error icon, title "Tapwell"), is
    // emptied, and true is returned: the field takes the focus back. Leaving
    // minutes, seconds, clicks or loops also resets the fill-down count.
    bool FieldLostFocus(int row, StepField field);
    // Typing: the text as it now stands in the field (length limits are the window's).
    void FieldEdited(int row, StepField field, const std::string& text);
    // Fill-down (minutes, seconds, clicks, loops only): a double click counts,
    // a press checks and copies the field down the whole column on the third
    // gesture, then makes the row the capture row.
    void FieldDoubleClick(int row, StepField field);
    void FieldButtonDown(int row, StepField field);
    // The hint line text on pointer move ("MINS=" + text, "SECS=", "X= ", "Y= ",
    // "CLICKS=", "STEP L=").
    static std::string FieldHint(StepField field, const std::string& text);

    // The two button squares: a click chooses for the row, a double click for every row.
    void ButtonClick(int row, ClickButton button);
    void ButtonDoubleClick(ClickButton button);
    // The text-to-type box: input "What to type:", title "Text To Type", default
    // the row's text. Not empty: the text, typing on, clicks "1". Empty or
    // cancelled: typing off, the text stays.
    void TextToTypeClick(int row);

    // A press on a step number: right button shows the main menu; any other
    // remembers the row for "Add Note" and shows the note menu.
    NumberMenu NumberButtonDown(int row, bool rightButton);
    // "Add Note": input "Please enter a note:", title "Note for the step",
    // default the row's note. Cancel changes nothing; OK (also empty) stores it
    // at once under "Notes" and it becomes the number's tooltip.
    void AddNote_Click();
    // The note of a row position ("" for none).
    std::string NoteFor(int row) const;

    // The scroll bar's value changed (0 down to the layout's scrollMax).
    void Scroll(int value);
    // Scrolls a row into sight, when the table scrolls, in a view of the rows
    // `viewHeight` design pixels high: out of sight, it comes fifth from the top.
    void ScrollToShow(int row, double viewHeight);
    // "Enable Single Click Feature" / "Enable Multi-Click Feature".
    void OneOrMulti_Click();
    std::string ModeCaption() const;

    static constexpr const char* kNonNumeric = "Non-numeric character in the field.";

private:
    EngineState& m_state;
    Dialogs& m_dialogs;
    SettingsStore& m_settings;
};

}  // namespace tapwell
