#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Step.h"

namespace tapwell {

// Rows are indexed by a signed 16-bit number, so a table has at most this many.
inline constexpr int kMaxSteps = 32768;

// A stored or typed step count as a number: a whole number from 0 to 32768,
// or nothing for any other text.
std::optional<int> ParseStepCount(std::string_view text);

// The step table: its rows and the step count, kept as text as the program
// stores it. Row 0 always exists, so a count of "0" still shows one row.
class StepTable {
public:
    StepTable();

    const std::string& StepCountText() const { return m_stepCount; }
    void SetStepCountText(std::string text) { m_stepCount = std::move(text); }
    // The count as the loops over the table see it; 0 for a text that is not
    // a whole number from 0 to 32768.
    int StepCount() const;
    // How many rows the loops over the table visit: the count, but never a row
    // that does not exist.
    int LoopRows() const;

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    Step& Row(int index) { return m_rows.at(static_cast<size_t>(index)); }
    const Step& Row(int index) const { return m_rows.at(static_cast<size_t>(index)); }
    std::vector<Step>& Rows() { return m_rows; }
    const std::vector<Step>& Rows() const { return m_rows; }

    // Keeps rows 0 .. count-1 (at least row 0); new rows are design rows.
    void ResizeRows(int count);

private:
    std::vector<Step> m_rows;
    std::string m_stepCount = "0";
};

// The key of row i in the settings file: i in decimal, no sign or padding.
std::string RowKey(int index);

}  // namespace tapwell
