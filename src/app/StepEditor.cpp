#include "app/StepEditor.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/Tapwell.h"
#include "common/NumberText.h"
#include "common/Version.h"
#include "settings/SettingsKeys.h"
#include "settings/SingleLineText.h"

namespace tapwell {
namespace {

// The interval, clicks and loop fields fill down and set the capture row; the
// position fields do neither, so clicking them while capturing leaves the
// capture where it was.
bool FillsDown(StepField field) { return field != StepField::X && field != StepField::Y; }

constexpr const char* kModeToSingle = "Enable Single Click Feature";
constexpr const char* kModeToMulti = "Enable Multi-Click Feature";

}  // namespace

const std::string& FieldText(const Step& step, StepField field) {
    switch (field) {
        case StepField::X: return step.x;
        case StepField::Y: return step.y;
        case StepField::Minutes: return step.minutes;
        case StepField::Seconds: return step.seconds;
        case StepField::Clicks: return step.clicks;
        case StepField::Loops: return step.loops;
    }
    return step.x;
}

std::string& FieldText(Step& step, StepField field) {
    return const_cast<std::string&>(FieldText(std::as_const(step), field));
}

StepEditor::StepEditor(Tapwell& app) : m_app(app) {}

void StepEditor::FieldClick(int row, StepField /*field*/) {
    EngineState& state = m_app.State();
    state.PaintIdleNumbers();
    state.PaintNumber(row, kRed);
    m_app.Window().StateChanged(StateChange::StepColours);
}

bool StepEditor::FieldLostFocus(int row, StepField field) {
    EngineState& state = m_app.State();
    if (FillsDown(field)) state.fillDownCount = 0;
    Step* step = state.RowOrNull(row);
    if (!step) return false;
    const std::string& text = FieldText(*step, field);
    if (text.empty() || IsNumeric(text)) return false;
    m_app.Services().dialogs.MessageBox(kNonNumeric, kAppTitle, MessageButtons::Ok, MessageIcon::Critical);
    // The row may have gone while the box was open.
    if (Step* again = state.RowOrNull(row)) FieldText(*again, field).clear();
    m_app.Window().StateChanged(StateChange::StepFields);
    return true;
}

void StepEditor::FieldEdited(int row, StepField field, const std::string& text) {
    Step* step = m_app.State().RowOrNull(row);
    if (!step) return;
    // The window already shows the text; it only needs storing, unless a
    // pasted line break has to become a space the file can hold.
    if (!HasLineBreak(text)) {
        FieldText(*step, field) = text;
        return;
    }
    FieldText(*step, field) = LineBreaksAsSpaces(text);
    m_app.Window().StateChanged(StateChange::StepFields);
}

void StepEditor::FieldDoubleClick(int row, StepField field) {
    if (!FillsDown(field)) return;
    EngineState& state = m_app.State();
    ++state.fillDownCount;
    state.fillDownRow = static_cast<std::int16_t>(row);
}

void StepEditor::FieldButtonDown(int row, StepField field) {
    if (!FillsDown(field)) return;
    EngineState& state = m_app.State();
    if (state.fillDownRow != row) state.fillDownCount = 0;
    if (state.fillDownCount >= 2) {
        if (Step* source = state.RowOrNull(row)) {
            const std::string value = FieldText(*source, field);
            const int rows = state.table.LoopRows();
            for (int i = 0; i < rows; ++i) FieldText(state.table.Row(i), field) = value;
            m_app.Window().StateChanged(StateChange::StepFields);
        }
        state.fillDownCount = 0;
    }
    state.captureRow = static_cast<std::int16_t>(row);
}

std::string StepEditor::FieldHint(StepField field, const std::string& text) {
    switch (field) {
        case StepField::X: return "X= " + text;
        case StepField::Y: return "Y= " + text;
        case StepField::Minutes: return "MINS=" + text;
        case StepField::Seconds: return "SECS=" + text;
        case StepField::Clicks: return "CLICKS=" + text;
        case StepField::Loops: return "STEP L=" + text;
    }
    return text;
}

void StepEditor::ButtonClick(int row, ClickButton button) {
    if (Step* step = m_app.State().RowOrNull(row)) step->button = button;
    m_app.Window().StateChanged(StateChange::StepFields);
}

void StepEditor::ButtonDoubleClick(ClickButton button) {
    for (Step& step : m_app.State().table.Rows()) step.button = button;
    m_app.Window().StateChanged(StateChange::StepFields);
}

void StepEditor::TextToTypeClick(int row) {
    const Step* step = m_app.State().RowOrNull(row);
    if (!step) return;
    const std::optional<std::string> answer =
        m_app.Services().dialogs.InputBox("What to type:", "Text To Type", step->textToType);
    // The box keeps events flowing: look the row up again.
    Step* target = m_app.State().RowOrNull(row);
    if (!target) return;
    if (answer && !answer->empty()) {
        // A pasted line break is typed as Enter, which the file can hold.
        target->textToType = LineBreaksAsEnter(*answer);
        target->typing = true;
        target->clicks = "1";
    } else {
        // Typing goes off but the text is kept for the next time it is switched on.
        target->typing = false;
    }
    m_app.Window().StateChanged(StateChange::StepFields);
}

NumberMenu StepEditor::NumberButtonDown(int row, bool rightButton) {
    // Pressing the window refreshes the counter item of the main menu.
    m_app.Window().StateChanged(StateChange::Counter);
    if (rightButton) return NumberMenu::Main;
    m_app.State().noteRow = std::to_string(row);
    return NumberMenu::Note;
}

void StepEditor::AddNote_Click() {
    EngineState& state = m_app.State();
    const std::optional<int> row = ParseStepCount(state.noteRow);
    if (!row || *row >= kMaxSteps) return;
    const std::optional<std::string> answer =
        m_app.Services().dialogs.InputBox("Please enter a note:", "Note for the step", NoteFor(*row));
    if (!answer) return;
    if (state.notes.size() <= static_cast<size_t>(*row)) state.notes.resize(static_cast<size_t>(*row) + 1);
    // A note is one line of the file: a pasted line break becomes a space.
    const std::string note = LineBreaksAsSpaces(*answer);
    state.notes[static_cast<size_t>(*row)] = note;
    m_app.ReportWriteFailure(m_app.Settings().WriteSetting(keys::kStepNotesSection, RowKey(*row), note));
    m_app.Window().StateChanged(StateChange::StepFields);
}

std::string StepEditor::NoteFor(int row) const {
    const std::vector<std::string>& notes = m_app.State().notes;
    if (row < 0 || static_cast<size_t>(row) >= notes.size()) return {};
    return notes[static_cast<size_t>(row)];
}

void StepEditor::Scroll(int value) {
    TableLayout& layout = m_app.State().layout;
    layout.scrollValue = std::clamp(value, std::min(layout.scrollMax, 0), 0);
    m_app.Window().StateChanged(StateChange::Layout);
}

void StepEditor::OneOrMulti_Click() {
    EngineState& state = m_app.State();
    state.singleMode = !state.singleMode;
    m_app.Window().StateChanged(StateChange::Mode);
}

std::string StepEditor::ModeCaption() const { return m_app.State().singleMode ? kModeToMulti : kModeToSingle; }

}  // namespace tapwell
