/*
 * Derives the step count from its text at each call and keeps 1 to kMaxSteps rows, independently
 * of that count.
 */
#include "settings/StepTable.h"

#include <algorithm>
#include <cmath>

#include "common/NumberText.h"

namespace tapwell {

std::optional<int> ParseStepCount(std::string_view text) {
    const std::optional<double> parsed = TryToDouble(text);
    if (!parsed) return std::nullopt;
    const double value = *parsed;
    // NaN fails the first test and infinity the last, so the cast sees only whole numbers in
    // range.
    if (value != std::floor(value) || value < 0 || value > kMaxSteps) return std::nullopt;
    return static_cast<int>(value);
}

StepTable::StepTable() : m_rows(1) {}

int StepTable::StepCount() const { return ParseStepCount(m_stepCount).value_or(0); }

// A count of "5" with 3 rows gives 3.
int StepTable::LoopRows() const { return std::min(StepCount(), RowCount()); }

void StepTable::ResizeRows(int count) { m_rows.resize(static_cast<size_t>(std::clamp(count, 1, kMaxSteps))); }

std::string RowKey(int index) { return std::to_string(index); }

}  // namespace tapwell
