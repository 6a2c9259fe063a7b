/*
 * Helpers that keep the per-row colours and notes in step with the table. Row numbers are checked
 * here, so callers may pass one that does not exist.
 */
#include "engine/EngineState.h"

namespace tapwell {

ColourWord EngineState::ThemeFontColour() const { return StoredFontColour(themeFontColor); }

void EngineState::PaintNumber(int row, ColourWord colour) {
    if (row < 0 || row >= static_cast<int>(numberColours->size())) return;
    // Edit marks the colours as changed, so an equal colour returns first and causes no redraw.
    if ((*numberColours)[static_cast<size_t>(row)] == colour) return;
    numberColours.Edit()[static_cast<size_t>(row)] = colour;
}

void EngineState::PaintIdleNumbers() {
    const ColourWord idle = ThemeFontColour();
    const int rows = table->LoopRows();
    for (int i = 0; i < rows; ++i) PaintNumber(i, idle);
}

void EngineState::SyncRowMarks() {
    const size_t rows = table->Rows().size();
    // Colours grow and shrink with the table, while notes only grow: going from 5 rows to 3 leaves
    // 3 colours and 5 notes.
    if (numberColours->size() != rows) numberColours.Edit().resize(rows, ThemeFontColour());
    if (marks->notes.size() < rows) marks.Edit().notes.resize(rows);
}

const Step* EngineState::RowOrNull(int row) const {
    if (row < 0 || row >= table->RowCount()) return nullptr;
    return &table->Row(row);
}

Step* EngineState::EditRow(int row) {
    if (row < 0 || row >= table->RowCount()) return nullptr;
    return &table.Edit().Row(row);
}

}  // namespace tapwell
