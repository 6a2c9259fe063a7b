#pragma once

#include <string>

namespace tapwell {

class Dialogs;
class EngineState;
class SettingsStore;
struct SingleClickJob;

// The Single-Click panel's fields and menu, without widgets.
enum class JobField { X, Y, Minutes, Seconds, Clicks };

// The text of one field of the single-click job, for the editor and the window alike.
const std::string& JobText(const SingleClickJob& job, JobField field);
std::string& JobText(SingleClickJob& job, JobField field);

class SingleClickEditor {
public:
    SingleClickEditor(EngineState& state, Dialogs& dialogs, SettingsStore& settings);

    // Entering X, Y, minutes or seconds takes away its red "empty" mark.
    void FieldGotFocus(JobField field);
    // Every change of a field's text: stores it; a text that is not empty and
    // not numeric shows "Only numbers!" (warning icon, title AppCaption()) and
    // stays; the seconds field turns a number above 60 into "60". Returns the
    // text the field must show.
    std::string FieldChanged(JobField field, const std::string& text);
    // The hint line text on pointer move ("X= " + text, "Y= " + text, "MINS",
    // "SECS", "CLICKS").
    static std::string FieldHint(JobField field, const std::string& text);

    // The tc menu.
    void LeftClick_Click();
    void RightClick_Click();
    // "Send Text": reads "TextTC"/"StrTC", asks "Text to send:" (title
    // AppCaption(), default the text), checks the item when the answer is not
    // empty, stores the answer (also empty) at once.
    void SendText_Click();

    static constexpr const char* kOnlyNumbers = "Only numbers!";

private:
    EngineState& m_state;
    Dialogs& m_dialogs;
    SettingsStore& m_settings;
};

}  // namespace tapwell
