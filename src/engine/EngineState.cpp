/*
 * Looks after the per-row colours of the step numbers and guards access to table rows, so that a
 * row number out of range paints nothing or yields null.
 */
#include "engine/EngineState.h"

namespace tapwell {

ColourWord EngineState::ThemeFontColour() const { return StoredFontColour(themeFontColor); }

void EngineState::PaintNumber(int row, ColourWord colour) {
    if (row >= 0 && row < static_cast<int>(numberColours.size())) numberColours[static_cast<size_t>(row)] = colour;
}

void EngineState::PaintIdleNumbers() {
    const ColourWord idle = ThemeFontColour();
    const int rows = table.LoopRows();
    for (int i = 0; i < rows; ++i) PaintNumber(i, idle);
}

void EngineState::SyncRowMarks() {
    // Rows that stay keep their colour; only added ones get the theme's.
    numberColours.resize(table.Rows().size(), ThemeFontColour());
    if (notes.size() < table.Rows().size()) notes.resize(table.Rows().size());
}

Step* EngineState::RowOrNull(int row) {
    if (row < 0 || row >= table.RowCount()) return nullptr;
    return &table.Row(row);
}

}  // namespace tapwell
