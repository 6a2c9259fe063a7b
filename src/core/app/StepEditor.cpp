#include "app/StepEditor.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/WindowModel.h"
#include "engine/EngineState.h"
#include "engine/WindowLayout.h"
#include "settings/SettingsStore.h"
#include "support/Dialogs.h"
#include "support/ReportWriteFailure.h"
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

StepEditor::StepEditor(EngineState& state, Dialogs& dialogs, SettingsStore& settings)
    : m_state(state), m_dialogs(dialogs), m_settings(settings) {}

void StepEditor::FieldClick(int row, StepField /*field*/) {
    m_state.PaintIdleNumbers();
    m_state.PaintNumber(row, kRed);
}

bool StepEditor::FieldLostFocus(int row, StepField field) {
    if (FillsDown(field)) m_state.editor.fillDownCount = 0;
    const Step* step = m_state.RowOrNull(row);
    if (!step) return false;
    const std::string& text = FieldText(*step, field);
    if (text.empty() || IsNumeric(text)) return false;
    m_dialogs.MessageBox(kNonNumeric, kAppTitle, MessageButtons::Ok, MessageIcon::Critical);
    // The row may have gone while the box was open.
    if (Step* again = m_state.EditRow(row)) FieldText(*again, field).clear();
    return true;
}

void StepEditor::FieldEdited(int row, StepField field, const std::string& text) {
    Step* step = m_state.EditRow(row);
    if (!step) return;
    // The window already shows the text; it only needs storing, unless a
    // pasted line break has to become a space the file can hold.
    if (!HasLineBreak(text)) {
        FieldText(*step, field) = text;
        return;
    }
    FieldText(*step, field) = LineBreaksAsSpaces(text);
}

void StepEditor::FieldDoubleClick(int row, StepField field) {
    if (!FillsDown(field)) return;
    ++m_state.editor.fillDownCount;
    m_state.editor.fillDownRow = static_cast<std::int16_t>(row);
}

void StepEditor::FieldButtonDown(int row, StepField field) {
    if (!FillsDown(field)) return;
    if (m_state.editor.fillDownRow != row) m_state.editor.fillDownCount = 0;
    if (m_state.editor.fillDownCount >= 2) {
        if (const Step* source = m_state.RowOrNull(row)) {
            const std::string value = FieldText(*source, field);
            StepTable& table = m_state.table.Edit();
            const int rows = table.LoopRows();
            for (int i = 0; i < rows; ++i) FieldText(table.Row(i), field) = value;
        }
        m_state.editor.fillDownCount = 0;
    }
    m_state.capture.Edit().captureRow = static_cast<std::int16_t>(row);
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
    if (Step* step = m_state.EditRow(row)) step->button = button;
}

void StepEditor::ButtonDoubleClick(ClickButton button) {
    for (Step& step : m_state.table.Edit().Rows()) step.button = button;
}

void StepEditor::TextToTypeClick(int row) {
    const Step* step = m_state.RowOrNull(row);
    if (!step) return;
    const std::optional<std::string> answer = m_dialogs.InputBox("What to type:", "Text To Type", step->textToType);
    // The box keeps events flowing: look the row up again.
    Step* target = m_state.EditRow(row);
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
}

NumberMenu StepEditor::NumberButtonDown(int row, bool rightButton) {
    // Pressing the window refreshes the counter item of the main menu.
    if (rightButton) return NumberMenu::Main;
    m_state.editor.noteRow = std::to_string(row);
    return NumberMenu::Note;
}

void StepEditor::AddNote_Click() {
    const std::optional<int> row = ParseStepCount(m_state.editor.noteRow);
    if (!row || *row >= kMaxSteps) return;
    const std::optional<std::string> answer =
        m_dialogs.InputBox("Please enter a note:", "Note for the step", NoteFor(*row));
    if (!answer) return;
    // A note is one line of the file: a pasted line break becomes a space.
    const std::string note = LineBreaksAsSpaces(*answer);
    std::vector<std::string>& notes = m_state.marks.Edit().notes;
    if (notes.size() <= static_cast<size_t>(*row)) notes.resize(static_cast<size_t>(*row) + 1);
    notes[static_cast<size_t>(*row)] = note;
    ReportWriteFailure(m_dialogs, m_settings.WriteSetting(keys::kStepNotesSection, RowKey(*row), note));
}

std::string StepEditor::NoteFor(int row) const {
    const std::vector<std::string>& notes = m_state.marks->notes;
    if (row < 0 || static_cast<size_t>(row) >= notes.size()) return {};
    return notes[static_cast<size_t>(row)];
}

void StepEditor::Scroll(int value) {
    const int scrollMax = m_state.layout->scrollMax;
    m_state.layout.Set(&TableLayout::scrollValue, std::clamp(value, std::min(scrollMax, 0), 0));
}

void StepEditor::ScrollToShow(int row, double viewHeight) {
    const TableLayout& shown = *m_state.layout;
    if (!shown.scrollVisible) return;
    const double rowTop = window_model::RowTop(row, shown.scrollValue * layout::kScrollUnit);
    if (rowTop >= 0 && rowTop + layout::kRowPitch <= viewHeight) return;
    Scroll(std::max(-std::max(0, row - 4), shown.scrollMax));
}

void StepEditor::OneOrMulti_Click() { m_state.layout.Edit().singleMode = !m_state.layout->singleMode; }

std::string StepEditor::ModeCaption() const { return m_state.layout->singleMode ? kModeToMulti : kModeToSingle; }

}  // namespace tapwell
